/*
 * Runs CDlgled modally on a real display with the installed glyph set and a led.ksv built here,
 * whose records 2 and 3 hold two more messages. DoModal blocks, so the user's steps are queued on
 * a zero-delay timer that runs inside the modal loop: it clicks row 2, clicks the strip, types
 * four keys, waits for the caret to be shown, optionally saves a screenshot, and presses Escape.
 * Afterwards the result, the composed codes and the untouched file are checked.
 */
#include "content/ui/Dlgled.h"

#include "common/ProgramState.h"
#include "content/LedGlyphSet.h"
#include "content/LedMessageTable.h"
#include "content/ui/ClickStatic.h"
#include "skin/SkinListCtrl.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// The editor on a real X server with a stored message selected and a line composed on the strip
// from the keyboard; the window is kept as a picture for people when KCV_GRAB_DIR is set.
TEST(DlgledOnScreen, ComposeOnTheStripThenCancel)
{
    const QString glyphFolder = QStringLiteral(KCV_BIN_DIR "/plugins/led/");
    LedGlyphSet glyphs;
    ASSERT_TRUE(glyphs.LoadGlyphSet(glyphFolder));
    LedMessageTable table{};
    table.Clear();
    table.CreateDefaults(glyphs);
    // Every glyph code in a line is followed by the spacer code 36.
    table.records[2].Fill(0, "Welcome", {32, 36, 14, 36, 21, 36, 12, 36, 24, 36, 22, 36, 14, 36}, glyphs);
    table.records[3].Fill(0, "Drive safe", {13, 36, 27, 36, 18, 36, 31, 36, 14, 36}, glyphs);
    table.SetCount(4);
    kcvtest::TempDir card;
    card.write("Setup/led.ksv", table.FileBytes());

    g_ModelCode = 304;
    g_CountryCode = 1;
    CDlgled dialog;
    dialog.m_setupFolder = card.path() + "/Setup/";
    dialog.m_glyphFolder = glyphFolder;

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "Cancel button");
    QList<int> line;
    bool stripHadFocus = false;
    bool blinked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const QRect row = dialog.m_list->visualItemRect(dialog.m_list->item(2, 0));
        QTest::mouseClick(dialog.m_list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::qWait(50);
        // A click well inside the strip gives it the focus, which the keys that follow need.
        QTest::mouseClick(static_cast<QWidget*>(dialog.m_strip), Qt::LeftButton, {}, QPoint(650, 30));
        QTest::qWait(50);
        stripHadFocus = QApplication::focusWidget() == static_cast<QWidget*>(dialog.m_strip);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_2, Qt::Key_Minus, Qt::Key_4})
            QTest::keyClick(QApplication::focusWidget(), key);
        line = dialog.m_line.Codes();
        // The caret blinks on its own; the picture is taken with the bar shown.
        blinked = QTest::qWaitFor([&] { return dialog.m_caretOn == TRUE; }, 60000);
        QTest::qWait(30);
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, dialog.width(), dialog.height()).toImage();
        if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty())
            shot.save(QString::fromLocal8Bit(dir) + "/led-editor.png");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // 7 is what Escape gives after the queued "Cancel button" notice.
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_TRUE(stripHadFocus);
    EXPECT_TRUE(blinked);
    // Row 2's stored codes followed by the four typed keys as 76, 2, 40 and 4, each with its
    // spacer.
    EXPECT_EQ(line, QList<int>({32, 36, 14, 36, 21, 36, 12, 36, 24, 36, 22,
                                36, 14, 36, 76, 36, 2,  36, 40, 36, 4,  36}));
    EXPECT_EQ(kcvtest::readAll(card.path() + "/Setup/led.ksv"), table.FileBytes());
}

}  // namespace
