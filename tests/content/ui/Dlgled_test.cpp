/*
 * Tests CDlgled, the editor of the LED messages in led.ksv, each a name plus a line of glyph
 * codes. glyphs() loads the installed glyph set once; ledFile builds table bytes; readBack parses
 * what was written. Editor sets g_ModelCode and g_CountryCode before it constructs and shows the
 * dialog, so start-up runs on that model and country. pump delivers posted events but runs no
 * timers, and fire sends WM_TIMER by hand, which makes caret and blink behaviour step by step.
 * UiScript queues replies to the dialog's message boxes, and the tests confirm files change only
 * on OK.
 */
#include "content/ui/Dlgled.h"

#include "common/ProgramState.h"
#include "content/LedGlyphFolder.h"
#include "content/LedMessageTable.h"
#include "content/LedPalette.h"
#include "content/ui/ClickStatic.h"
#include "platform/AnsiCodec.h"
#include "platform/StringTable.h"
#include "skin/DialogLayout.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <cstring>
#include <memory>

namespace {

const QString kGlyphFolder = QStringLiteral(KCV_BIN_DIR "/plugins/led/");
// Code 36 follows every glyph code in a composed line.
constexpr int kSpacer = 36;

const LedGlyphSet& glyphs()
{
    static LedGlyphSet set;
    // A function-local static loads the set once per process; the EXPECT repeats in every call, so
    // each test using a failed set reports it.
    static const bool loaded = set.LoadGlyphSet(kGlyphFolder);
    EXPECT_TRUE(loaded) << qPrintable(set.m_error);
    return set;
}

// Delivers what the controls posted, without letting the editor's timers tick: the tests fire
// those themselves.
void pump()
{
    // Three passes also deliver events posted while earlier ones were handled; timer events are
    // not posted events, so they do not run.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// led.ksv with the two defaults (not for 305) and users messages "user1", "user2", ... whose lines
// are one letter (A, B, ...) and its spacer.
QByteArray ledFile(int model, int users)
{
    LedMessageTable table{};
    table.Clear();
    int n = 0;
    // Model 305 gets no default messages, so its user messages start at record 0.
    if (model != 305) {
        table.CreateDefaults(glyphs());
        n = 2;
    }
    for (int i = 0; i < users; ++i, ++n)
        table.records[n].Fill(0, "user" + QByteArray::number(i + 1), {10 + i % 26, kSpacer}, glyphs());
    table.SetCount(n);
    // This sets the same value as the second byte of the three-byte empty file used in the tests.
    table.header[1] = 65;
    return table.FileBytes();
}

LedMessageTable readBack(const QString& path)
{
    LedMessageTable table{};
    table.Clear();
    const QByteArray bytes = kcvtest::readAll(path);
    // At most Size bytes are copied; a shorter file leaves the rest as Clear() left it.
    std::memcpy(static_cast<void*>(&table), bytes.constData(),
                size_t(std::min<qsizetype>(bytes.size(), LedMessageTable::Size)));
    return table;
}

QList<int> codesOf(const LedMessageRecord& record)
{
    QList<int> codes;
    for (int i = 0; i < record.GlyphCount(); ++i)
        codes << record.glyphCodes[i];
    return codes;
}

struct Card {
    kcvtest::TempDir dir;
    QString setup() const { return dir.path() + "/Setup/"; }
    QString led() const { return dir.path() + "/Setup/led.ksv"; }
    void write(const QByteArray& bytes) const { dir.write("Setup/led.ksv", bytes); }
};

// The editor shown without a modal loop, so that the test can drive it.
class Editor {
public:
    Editor(const Card& card, int model = 304, int country = 1)
    {
        g_ModelCode = model;
        g_CountryCode = country;
        // The model and country globals must be set before this, because the tests show start-up
        // results that depend on them.
        dialog = std::make_unique<CDlgled>();
        // The folder is set before show(); StartUpStates shows it replaced by the full led.ksv
        // path once the dialog has started.
        dialog->m_setupFolder = card.setup();
        dialog->m_glyphFolder = kGlyphFolder;
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QCoreApplication::processEvents();
    }

    CDlgled& d() { return *dialog; }

    void click(QWidget* widget, QPoint at = QPoint(5, 5))
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        pump();
    }
    void clickRow(int row)
    {
        const QPoint at = d().m_list->visualItemRect(d().m_list->item(row, 0)).center();
        listClick(at);
    }
    void clickEmptyList() { listClick(QPoint(100, d().m_list->viewport()->height() - 5)); }
    // A key to the widget that has the focus, as the keyboard would send it.
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : dialog.get(), Qt::Key(qtKey), modifiers);
        pump();
    }
    // Clicks the dialog child with this id, such as a palette cell.
    void cell(int id) { click(GetDlgItem(dialog.get(), id)); }
    // Puts the focus on the strip the way the user does: a click on it.
    void toStrip(int x = 655) { click(d().m_strip, QPoint(x, 30)); }
    // Calls the dialog's window procedure directly with the timer id, as one tick of that timer.
    void fire(UINT_PTR timer) { d().WindowProc(WM_TIMER, WPARAM(timer), 0); }
    // Types into the name box after clicking it, as the user does; Latin text as keys, other text
    // as the input method commits it, one character at a time.
    void typeName(const QString& text)
    {
        click(d().m_name);
        // Clicking the name box starts kCaretStopTimer; firing it ends the strip caret so that the
        // name box keeps the focus.
        fire(CDlgled::kCaretStopTimer);
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(d().m_name, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(d().m_name, &commit);
            }
        }
        pump();
    }

    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < d().m_list->GetItemCount(); ++r)
            out << d().m_list->GetItemText(r, c);
        return out;
    }
    QList<int> line() { return d().m_line.Codes(); }

private:
    void listClick(QPoint at)
    {
        QWidget* viewport = d().m_list->viewport();
        // Press and release are sent straight to the viewport at the given point, then the posted
        // events are pumped.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        }
        pump();
    }

    std::unique_ptr<CDlgled> dialog;
};

}  // namespace

TEST(Dlgled, StartUpStates)
{
    struct Case {
        const char* what;
        int model;
        int country;
        QByteArray file;
        QStringList index;
        QStringList names;
        int selected;
        int mode;
        QString caption;
    };
    // A header of zero messages; for every model but 305 the editor fills in and writes the two
    // defaults.
    const QByteArray empty("\0\x41\0", 3);
    QStringList twenty = {"Default", "Default"};
    QStringList twentyNames = {"Security LED Setting", "ORVIA BLACK"};
    for (int i = 1; i <= 18; ++i) {
        twenty << QString::number(i);
        twentyNames << QString("user%1").arg(i);
    }
    // The selected row is the new empty row at index count, except for the full 20-message list,
    // which opens none and stays in mode 0 with "Modify".
    const std::vector<Case> cases = {
        {"header 0 gets the defaults",
         304,
         1,
         empty,
         {"Default", "Default", "1"},
         {"Security LED Setting", "ORVIA BLACK", ""},
         2,
         1,
         "Save"},
        {"defaults in Korean",
         302,
         82,
         empty,
         {"기본", "기본", "1"},
         {"Security LED 설정", "ORVIA BLACK", ""},
         2,
         1,
         "저장"},
        {"some messages",
         304,
         1,
         ledFile(304, 2),
         {"Default", "Default", "1", "2", "3"},
         {twentyNames[0], "ORVIA BLACK", "user1", "user2", ""},
         4,
         1,
         "Save"},
        {"20 messages", 304, 1, ledFile(304, 18), twenty, twentyNames, 19, 0, "Modify"},
        {"305 with none", 305, 1, empty, {"1"}, {""}, 0, 1, "Save"},
    };
    for (const Case& c : cases) {
        Card card;
        card.write(c.file);
        setUiLanguage(c.country == 82 ? UiLanguage::Korean : UiLanguage::English);
        Editor e(card, c.model, c.country);
        CDlgled& d = e.d();
        EXPECT_TRUE(d.isVisible()) << c.what;
        EXPECT_EQ(d.size(), QSize(930, 655)) << c.what;
        EXPECT_EQ(e.column(0), c.index) << c.what;
        EXPECT_EQ(e.column(1), c.names) << c.what;
        EXPECT_EQ(d.SelectedRow(), c.selected) << c.what;
        EXPECT_EQ(g_LedModifyMode, c.mode) << c.what;
        EXPECT_EQ(d.m_btnModify->CaptionText(), c.caption) << c.what;
        // A new row, or the full list, hides Add and moves Modify and Delete into its place.
        EXPECT_FALSE(d.m_btnAdd->isVisible()) << c.what;
        EXPECT_EQ(d.m_btnModify->geometry(), QRect(521, 10, 64, 29)) << c.what;
        EXPECT_EQ(d.m_btnDelete->geometry(), QRect(592, 10, 64, 29)) << c.what;
        EXPECT_TRUE(d.m_btnModify->isVisible() && d.m_btnDelete->isVisible()) << c.what;
        EXPECT_EQ(d.m_list->geometry(), QRect(7, 10, 250, 623 - 74)) << c.what;
        EXPECT_EQ(d.m_btnOk->geometry().topLeft(), QPoint(500, 584)) << c.what;
        EXPECT_EQ(d.m_btnCancel->geometry().topLeft(), QPoint(615, 584)) << c.what;
        EXPECT_EQ(d.m_setupFolder, card.led()) << c.what;
        // An empty file for a non-305 model is rewritten with the two defaults: 3 + 2 * 155 = 313
        // bytes.
        if (c.file == empty && c.model != 305) {
            const QByteArray written = kcvtest::readAll(card.led());
            EXPECT_EQ(written.size(), 313) << c.what;
            EXPECT_EQ(written.left(4), QByteArray("\x02\x41\x00\x01", 4)) << c.what;
        } else {
            EXPECT_EQ(kcvtest::readAll(card.led()), c.file) << c.what;
        }
    }
}

TEST(Dlgled, StartUpFailuresEndWithTwoUnshown)
{
    // A glyph folder with one file removed, so that loading the set fails.
    kcvtest::LedGlyphFolder incomplete([](int) { return QByteArray(2, '\x1f'); });
    QFile::remove(incomplete.base() + "symbol/g39.idf");
    struct Case {
        const char* what;
        QString glyphFolder;
        bool writeFile;
        bool limitWrites;
    };
    const Case cases[] = {
        {"incomplete glyph set", incomplete.base(), true, false},
        {"no led.ksv", kGlyphFolder, false, false},
        {"defaults cannot be written", kGlyphFolder, true, true},
    };
    const QByteArray empty("\0\x41\0", 3);
    for (const Case& c : cases) {
        Card card;
        if (c.writeFile)
            card.write(empty);
        else
            QDir().mkpath(card.setup());
        g_ModelCode = 304;
        kcvtest::UiScript ui;
        if (c.limitWrites)
            ui.answerMessageBox(IDOK, "led.ksv");
        CDlgled dialog;
        dialog.m_setupFolder = card.setup();
        dialog.m_glyphFolder = c.glyphFolder;
        int result = 0;
        {
            // The 16-byte limit lasts only for DoModal, so writing the 313-byte defaults fails
            // while the rest of the test still writes.
            std::unique_ptr<FileSizeLimit> limit(c.limitWrites ? new FileSizeLimit(16) : nullptr);
            result = dialog.DoModal();
        }
        EXPECT_EQ(result, 2) << c.what;
        // A start-up failure returns 2 without the window ever being shown.
        EXPECT_FALSE(dialog.testAttribute(Qt::WA_WState_ExplicitShowHide)) << c.what;
        EXPECT_EQ(QFile::exists(card.led()), c.writeFile) << c.what;
        if (c.writeFile) {
            EXPECT_EQ(kcvtest::readAll(card.led()), empty) << c.what;
        }
    }
}

TEST(Dlgled, ComposingWithKeysAndStoring)
{
    Card card;
    card.write(ledFile(304, 1));
    Editor e(card);
    CDlgled& d = e.d();
    ASSERT_EQ(d.SelectedRow(), 3);
    EXPECT_TRUE(d.m_name->hasFocus());

    e.toStrip();
    EXPECT_TRUE(d.m_strip->hasFocus());
    EXPECT_FALSE(d.m_strip->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(d.m_name->testAttribute(Qt::WA_InputMethodEnabled));
    // A, Shift+Z, keypad 1, 0, both minus keys and Space give 10, 35, 1, 0, 40, 40 and 76, each
    // followed by a spacer.
    e.key(Qt::Key_A);
    e.key(Qt::Key_Z, Qt::ShiftModifier);
    e.key(Qt::Key_1, Qt::KeypadModifier);
    e.key(Qt::Key_0);
    e.key(Qt::Key_Minus);
    e.key(Qt::Key_Minus, Qt::KeypadModifier);
    e.key(Qt::Key_Space);
    // Shift with a digit gives the symbol key on X11, which adds nothing.
    e.key(Qt::Key_Exclam, Qt::ShiftModifier);
    // Period adds nothing, like Shift+1 above: the line holds 7 glyphs.
    e.key(Qt::Key_Period);
    const QList<int> typed = {10,      kSpacer, 35,      kSpacer, 1,       kSpacer, 0,
                              kSpacer, 40,      kSpacer, 40,      kSpacer, 76,      kSpacer};
    EXPECT_EQ(e.line(), typed);
    EXPECT_TRUE(d.m_dirty);

    // Backspace removes the last code with its spacer; Delete after Home removes the first pair,
    // leaving typed.mid(2, 10).
    e.key(Qt::Key_Backspace);  // the Space and its spacer
    e.key(Qt::Key_Home);
    e.key(Qt::Key_Delete);  // A and its spacer
    EXPECT_EQ(e.line(), typed.mid(2, 10));
    EXPECT_EQ(d.m_caret, 0);

    // Tab goes to the name box; letters there are the name's.
    e.key(Qt::Key_Tab);
    e.fire(CDlgled::kCaretStopTimer);
    EXPECT_TRUE(d.m_name->hasFocus());
    // Keys typed in the name box change the name, not the line.
    QTest::keyClicks(d.m_name, "Hello");
    pump();
    EXPECT_EQ(e.line(), typed.mid(2, 10));
    e.key(Qt::Key_Tab);
    EXPECT_TRUE(d.m_strip->hasFocus());
    // Tab back to the strip restarts the blink-start timer.
    EXPECT_TRUE(d.HasTimer(CDlgled::kBlinkStartTimer));

    // Storing the new row switches to mode 0, shows Add, and moves Add, Modify and Delete to 521,
    // 592 and 663.
    e.click(d.m_btnModify);
    EXPECT_EQ(g_LedModifyMode, 0);
    EXPECT_EQ(d.m_btnModify->CaptionText(), "Modify");
    EXPECT_TRUE(d.m_btnAdd->isVisible());
    EXPECT_EQ(d.m_btnAdd->geometry().topLeft(), QPoint(521, 10));
    EXPECT_EQ(d.m_btnModify->geometry().topLeft(), QPoint(592, 10));
    EXPECT_EQ(d.m_btnDelete->geometry().topLeft(), QPoint(663, 10));
    EXPECT_EQ(e.column(1).last(), "Hello");
    EXPECT_FALSE(d.m_dirty);

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "LED setting menu");
    e.click(d.m_btnOk);
    EXPECT_EQ(d.result(), 1);
    EXPECT_FALSE(d.isVisible());
    const QByteArray bytes = kcvtest::readAll(card.led());
    // Four records of 155 bytes after the 3-byte header: 623 bytes.
    EXPECT_EQ(bytes.size(), 3 + 155 * 4);
    const LedMessageTable table = readBack(card.led());
    EXPECT_EQ(table.Count(), 4);
    EXPECT_EQ(table.records[3].NameBytes(), "Hello");
    EXPECT_EQ(table.records[3].isDefault, 0);
    EXPECT_EQ(codesOf(table.records[3]), typed.mid(2, 10));
    int columns = 0;
    for (int code : typed.mid(2, 10))
        columns += glyphs().GlyphWidth(code);
    // The stored column count is the sum of the glyph widths of all codes, spacers included.
    EXPECT_EQ(table.records[3].ColumnCount(), columns);
    // The first default name is compared byte for byte in the stored encoding.
    EXPECT_EQ(std::memcmp(table.records[0].name, "Security LED \xBC\xB3\xC1\xA4", 18), 0);
}

TEST(Dlgled, CaretTimersAndFocus)
{
    Card card;
    card.write(ledFile(304, 0));
    Editor e(card);
    CDlgled& d = e.d();
    EXPECT_FALSE(d.m_caretActive);

    e.toStrip();
    EXPECT_TRUE(d.m_caretActive);
    EXPECT_TRUE(d.HasTimer(CDlgled::kBlinkStartTimer));
    // Firing the blink-start timer replaces it with kBlinkTimer and shows the caret; each blink
    // tick then toggles it.
    e.fire(CDlgled::kBlinkStartTimer);
    EXPECT_FALSE(d.HasTimer(CDlgled::kBlinkStartTimer));
    EXPECT_TRUE(d.HasTimer(CDlgled::kBlinkTimer));
    EXPECT_TRUE(d.m_caretOn);
    e.fire(CDlgled::kBlinkTimer);
    EXPECT_FALSE(d.m_caretOn);
    e.fire(CDlgled::kBlinkTimer);
    EXPECT_TRUE(d.m_caretOn);
    EXPECT_TRUE(d.m_strip->hasFocus());

    // A press in the name box stops the caret.
    e.click(d.m_name);
    EXPECT_TRUE(d.HasTimer(CDlgled::kCaretStopTimer));
    e.fire(CDlgled::kCaretStopTimer);
    EXPECT_FALSE(d.m_caretActive);
    EXPECT_FALSE(d.m_caretOn);
    EXPECT_FALSE(d.HasTimer(CDlgled::kBlinkTimer));
    EXPECT_FALSE(d.HasTimer(CDlgled::kCaretStopTimer));
    EXPECT_TRUE(d.m_name->hasFocus());

    // Fifteen digits with their spacers and one letter fill the 64 columns; the caret then stands
    // right of the grid.
    e.toStrip();
    // Fifteen presses of cell 309 add 30 codes; A adds one more, and its spacer and B are refused,
    // as the 31 codes show.
    for (int i = 0; i < 15; ++i)
        e.cell(309);
    e.key(Qt::Key_A);
    e.key(Qt::Key_B);
    EXPECT_EQ(d.m_lineColumns, 64);
    // 64 columns drawn at 10 pixels each.
    EXPECT_EQ(d.m_lineBitmapWidth, 640);
    EXPECT_EQ(e.line().size(), 31);
    d.grab();
    // The caret stands right of the 640-pixel line: left edge 264 + 645 + 6 = 915.
    EXPECT_EQ(d.m_caretRect, (RECT{264 + 645 + 6, 59, 264 + 645 + 10, 109}));
    e.key(Qt::Key_Home);
    d.grab();
    EXPECT_EQ(d.m_caretRect.left, 264 + 6);
}

TEST(Dlgled, DefaultRowsRefuseEdits)
{
    Card card;
    card.write(ledFile(304, 1));
    Editor e(card);
    CDlgled& d = e.d();
    // Selecting a default row drops the unstored empty new row, leaving 3 rows in mode 0.
    e.clickRow(0);
    EXPECT_EQ(e.column(0).size(), 3);  // the new row was dropped
    EXPECT_EQ(g_LedModifyMode, 0);
    EXPECT_EQ(d.SelectedRow(), 0);
    EXPECT_FALSE(d.m_btnModify->isVisible());
    EXPECT_FALSE(d.m_btnDelete->isVisible());
    EXPECT_TRUE(d.m_btnAdd->isVisible());
    EXPECT_FALSE(d.m_name->isEnabled());
    // The default name is the program's own text, longer than a typed name may be: shown whole, in a
    // font that fits it into the box.
    EXPECT_EQ(d.m_name->text(), "Security LED Setting");
    // The font is chosen so that the whole default name fits inside the box with 8 pixels to
    // spare.
    EXPECT_LE(QFontMetrics(d.m_name->font()).horizontalAdvance(d.m_name->text()), d.m_name->width() - 8);

    const QList<int> before = e.line();
    e.toStrip();
    e.key(Qt::Key_Q);
    e.key(Qt::Key_Backspace);
    e.cell(310);
    e.cell(kLedPaletteDeleteId);
    // Keys and palette cells change nothing on a default row and leave it clean.
    EXPECT_EQ(e.line(), before);
    EXPECT_FALSE(d.m_dirty);
    // Home and End still move the caret over the line.
    e.key(Qt::Key_Home);
    EXPECT_EQ(d.m_caret, 0);
    e.key(Qt::Key_End);
    EXPECT_EQ(d.m_caret, before.size());

    e.clickRow(2);
    EXPECT_TRUE(d.m_btnModify->isVisible());
    EXPECT_TRUE(d.m_name->isEnabled());
    EXPECT_EQ(d.m_name->text(), "user1");
    EXPECT_EQ(d.m_name->maxLength(), 19);

    // A click on another row drops an unstored edit without asking.
    e.toStrip();
    e.key(Qt::Key_K);
    EXPECT_TRUE(d.m_dirty);
    // Changing rows drops the unstored K without a prompt; row 2 shows its stored {10, 36} again.
    e.clickRow(1);
    EXPECT_FALSE(d.m_dirty);
    e.clickRow(2);
    EXPECT_EQ(e.line(), QList<int>({10, kSpacer}));
}

TEST(Dlgled, DeletingTheOnlyUserMessageOpensANewRow)
{
    Card card;
    card.write(ledFile(304, 1));
    Editor e(card);
    CDlgled& d = e.d();
    e.clickRow(2);
    // Deleting the only user message leaves no user row, so a new empty row opens in mode 1.
    e.click(d.m_btnDelete);
    EXPECT_EQ(e.column(0), QStringList({"Default", "Default", "1"}));
    EXPECT_EQ(e.column(1).last(), "");
    EXPECT_EQ(g_LedModifyMode, 1);
    EXPECT_EQ(d.SelectedRow(), 2);

    // OK drops the empty new row without asking.
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "LED setting menu");
    e.click(d.m_btnOk);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(ui.prompts().size(), 1);
    // The empty new row is not written: only the two defaults, 313 bytes.
    EXPECT_EQ(kcvtest::readAll(card.led()).size(), 313);
    EXPECT_EQ(readBack(card.led()).Count(), 2);
}

TEST(Dlgled, MovesAtTheirLimits)
{
    Card card;
    card.write(ledFile(304, 3));
    Editor e(card);
    CDlgled& d = e.d();
    // Refused while the new row is open.
    e.click(d.m_btnUp);
    EXPECT_EQ(d.SelectedRow(), 5);

    e.clickRow(2);
    // Row 2 is the first user row, so it can't move up past the defaults.
    e.click(d.m_btnUp);
    EXPECT_EQ(d.SelectedRow(), 2);
    e.click(d.m_btnDown);
    EXPECT_EQ(d.SelectedRow(), 3);
    EXPECT_EQ(e.column(1).mid(2), QStringList({"user2", "user1", "user3"}));
    EXPECT_EQ(d.m_name->text(), "user1");
    EXPECT_EQ(e.line(), QList<int>({10, kSpacer}));
    e.clickRow(4);
    // Row 4 is the last row, so Down is refused.
    e.click(d.m_btnDown);
    EXPECT_EQ(d.SelectedRow(), 4);
    e.click(d.m_btnUp);
    EXPECT_EQ(e.column(1).mid(2), QStringList({"user2", "user3", "user1"}));
    EXPECT_EQ(e.column(0), QStringList({"Default", "Default", "1", "2", "3"}));

    // Nothing reaches the card before OK.
    EXPECT_EQ(kcvtest::readAll(card.led()), ledFile(304, 3));
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK);
    e.click(d.m_btnOk);
    const LedMessageTable table = readBack(card.led());
    EXPECT_EQ(table.records[4].NameBytes(), "user1");
    EXPECT_EQ(codesOf(table.records[4]), QList<int>({10, kSpacer}));
}

TEST(Dlgled, EnterAndEscAnywhere)
{
    {
        // Enter in the name box asks even without a change.
        Card card;
        card.write(ledFile(304, 1));
        Editor e(card);
        e.clickRow(2);
        e.fire(CDlgled::kCaretStopTimer);
        ASSERT_TRUE(e.d().m_name->hasFocus());
        kcvtest::UiScript ui;
        // Enter in the name box asks even with nothing changed; IDNO stores nothing, and the menu
        // notice follows with result 1.
        ui.answerMessageBox(IDNO, "not saved").answerMessageBox(IDOK, "LED setting menu");
        e.key(Qt::Key_Return);
        EXPECT_EQ(e.d().result(), 1);
        EXPECT_EQ(kcvtest::readAll(card.led()), ledFile(304, 1));
    }
    {
        // Esc on the strip after an edit: the notice once, the card unchanged.
        Card card;
        card.write(ledFile(304, 1));
        Editor e(card);
        e.toStrip();
        e.key(Qt::Key_B);
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, "Cancel button");
        // Escape after an unstored edit shows one notice and returns 7 with the file unchanged.
        e.key(Qt::Key_Escape);
        EXPECT_EQ(e.d().result(), 7);
        EXPECT_EQ(ui.prompts().size(), 1);
        EXPECT_EQ(kcvtest::readAll(card.led()), ledFile(304, 1));
    }
    {
        // Enter on the strip with an unstored line: saved on OK.
        Card card;
        card.write(ledFile(305, 0));
        Editor e(card, 305);
        e.typeName("n");
        e.toStrip();
        e.key(Qt::Key_C);
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "not saved").answerMessageBox(IDOK, "LED setting menu");
        // Keypad Enter with an unstored line: IDYES stores "n" with C, code 12, into 305's record
        // 0.
        e.key(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(e.d().result(), 1);
        const LedMessageTable table = readBack(card.led());
        EXPECT_EQ(table.Count(), 1);
        EXPECT_EQ(table.records[0].NameBytes(), "n");
        EXPECT_EQ(codesOf(table.records[0]), QList<int>({12, kSpacer}));
    }
    {
        // Closing the window some other way is a cancellation, not a start-up failure.
        Card card;
        card.write(ledFile(304, 1));
        Editor e(card);
        // Closing gives the cancel result 7, not the start-up failure 2.
        e.d().close();
        EXPECT_EQ(e.d().result(), 7);
        EXPECT_EQ(kcvtest::readAll(card.led()), ledFile(304, 1));
    }
}

TEST(Dlgled, CancelButtonAfterEdits)
{
    Card card;
    card.write(ledFile(304, 2));
    Editor e(card);
    e.clickRow(3);
    e.toStrip();
    e.key(Qt::Key_K);
    // Modify stores K only in memory; Cancel after a further edit discards all of it, after one
    // notice.
    e.click(e.d().m_btnModify);
    EXPECT_EQ(e.column(1)[3], "user2");
    e.toStrip();
    e.key(Qt::Key_L);
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "Cancel button");
    e.click(e.d().m_btnCancel);
    EXPECT_EQ(e.d().result(), 7);
    EXPECT_EQ(ui.prompts().size(), 1);
    EXPECT_EQ(kcvtest::readAll(card.led()), ledFile(304, 2));
}

TEST(Dlgled, EntryFunctionRunsTheEditorModally)
{
    g_ModelCode = 304;
    Card missing;
    QDir().mkpath(missing.setup());
    // With no led.ksv, RunLedEditor returns the start-up failure 2.
    EXPECT_EQ(RunLedEditor(missing.setup()), 2);

    Card card;
    card.write(ledFile(304, 1));
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "LED setting menu");
    // RunLedEditor runs the dialog modally, so the steps run from a zero-delay timer inside its
    // loop, on the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CDlgled*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Appends code 20 and its spacer, then stores under the name "k" and confirms.
        dialog->EditLine(LE_ADD, 20);
        dialog->m_name->setText("k");
        dialog->EditMessage(ME_STORE);
        dialog->OnConfirm();
    });
    EXPECT_EQ(RunLedEditor(card.setup()), 1);
    const LedMessageTable table = readBack(card.led());
    EXPECT_EQ(table.Count(), 4);
    EXPECT_EQ(codesOf(table.records[3]), QList<int>({20, kSpacer}));
}

TEST(Dlgled, KoreanNameIsCutToNineSyllables)
{
    Card card;
    card.write(ledFile(304, 0));
    Editor e(card, 304, 82);
    CDlgled& d = e.d();
    const QString ten = QString::fromUtf8("가나다라마바사아자차");
    e.typeName(ten);
    // Ten syllables typed, nine kept, with the cursor at the end of the ninth.
    EXPECT_EQ(d.m_name->text(), ten.left(9));
    EXPECT_EQ(d.m_name->cursorPosition(), 9);
    e.toStrip();
    e.key(Qt::Key_K);
    e.click(d.m_btnModify);
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK);
    e.click(d.m_btnOk);
    const LedMessageTable table = readBack(card.led());
    EXPECT_EQ(table.records[2].NameBytes(), toAnsi(ten.left(9), 82));
    // Nine syllables take 18 bytes in country 82's encoding.
    EXPECT_EQ(table.records[2].NameBytes().size(), 18);
}

// A file saved by an earlier run on a Korean system, opened on systems of other countries and
// languages: the names read as the text they are, the default one in the UI language, and storing
// a name unchanged writes the same bytes.
TEST(Dlgled, NamesOfAnEarlierRunReadAsTheirText)
{
    Card card;
    card.write(ledFile(304, 0));
    const QString parking = QString::fromUtf8("주차 알림");
    {
        setUiLanguage(UiLanguage::Korean);
        Editor e(card, 304, 82);
        // The name is stored under Korean UI and country 82, and the saved bytes become the
        // reference.
        e.typeName(parking);
        e.toStrip();
        e.key(Qt::Key_P);
        e.click(e.d().m_btnModify);
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK);
        e.click(e.d().m_btnOk);
    }
    const QByteArray saved = kcvtest::readAll(card.led());
    ASSERT_EQ(readBack(card.led()).records[2].NameBytes(), toAnsi(parking, 82));

    struct Case {
        UiLanguage language;
        int country;
        QString index;
        QString security;
    };
    const Case cases[] = {
        {UiLanguage::English, 1, "Default", "Security LED Setting"},
        {UiLanguage::Japanese, 1, QString::fromUtf8("標準"), QString::fromUtf8("Security LED 設定")},
        {UiLanguage::Korean, 1, QString::fromUtf8("기본"), QString::fromUtf8("Security LED 설정")},
        {UiLanguage::English, 82, "Default", "Security LED Setting"},
    };
    for (const Case& c : cases) {
        setUiLanguage(c.language);
        Editor e(card, 304, c.country);
        const std::string what = c.security.toStdString() + " country " + std::to_string(c.country);
        EXPECT_EQ(e.column(0), QStringList({c.index, c.index, "1", "2"})) << what;
        // Index texts and the first default name follow the UI language; the stored name reads the
        // same under every language and country.
        EXPECT_EQ(e.column(1), QStringList({c.security, "ORVIA BLACK", parking, ""})) << what;
        e.clickRow(2);
        EXPECT_EQ(e.d().m_name->text(), parking) << what;
        EXPECT_TRUE(e.d().m_name->isEnabled()) << what;
        e.click(e.d().m_btnModify);
        EXPECT_EQ(e.column(1).value(2), parking) << what;
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK);
        e.click(e.d().m_btnOk);
        // Storing the name unchanged writes the same bytes whatever the language or country.
        EXPECT_EQ(kcvtest::readAll(card.led()), saved) << what;
    }
}

TEST(Dlgled, StoringWithoutNameOrLineIsRefused)
{
    Card card;
    card.write(ledFile(304, 0));
    Editor e(card);
    kcvtest::UiScript ui;
    // One notice each: Modify with no name, then with a name but an empty line; the new row stays
    // in mode 1.
    ui.answerMessageBox(IDOK, "File Nickname").answerMessageBox(IDOK, "File Nickname");
    e.click(e.d().m_btnModify);
    e.typeName("x");
    e.click(e.d().m_btnModify);
    EXPECT_EQ(g_LedModifyMode, 1);
    EXPECT_EQ(readBack(card.led()).Count(), 2);
}

TEST(Dlgled, MendsForMissingRowsFullListAndUnknownCodes)
{
    {
        // 305 after deleting its last message: nothing is selected; store and delete refuse.
        Card card;
        card.write(ledFile(305, 1));
        Editor e(card, 305);
        // Model 305 has no defaults, so deleting its one message leaves an empty list with nothing
        // selected.
        e.clickRow(0);
        e.click(e.d().m_btnDelete);
        EXPECT_EQ(e.d().m_list->GetItemCount(), 0);
        EXPECT_EQ(e.d().SelectedRow(), -1);
        EXPECT_EQ(e.d().EditMessage(ME_STORE), 0);
        EXPECT_EQ(e.d().EditMessage(ME_DELETE), 0);
        EXPECT_EQ(e.d().m_messages.Count(), 0);
        EXPECT_EQ(e.d().m_messages.header[0], 0);
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK);
        e.click(e.d().m_btnOk);
        // With no messages, only the 3-byte header is written.
        EXPECT_EQ(kcvtest::readAll(card.led()).size(), 3);
    }
    {
        // A full list opens no 21st row.
        Card card;
        card.write(ledFile(304, 18));
        Editor e(card);
        // The list already holds 20 messages, so no new row opens, by call or by a click under the
        // rows.
        EXPECT_EQ(e.d().EditMessage(ME_NEW), 0);
        e.clickEmptyList();
        EXPECT_EQ(e.d().m_list->GetItemCount(), 20);
        EXPECT_EQ(e.d().m_messages.Count(), 20);
    }
    {
        // A stored code without a glyph is kept but neither drawn nor measured.
        Card card;
        QByteArray file = ledFile(304, 1);
        // Byte offsets into record 2 as the test sets them: three codes 10, 200 and 12, where 200
        // has no glyph.
        const int record = 4 + 2 * 155;
        file[record + 21] = 3;
        file[record + 23] = char(10);
        file[record + 24] = char(200);
        file[record + 25] = char(12);
        card.write(file);
        Editor e(card);
        e.clickRow(2);
        EXPECT_EQ(e.line(), QList<int>({10, 200, 12}));
        // Code 200 adds no width, so the line is 10 pixels per column of A and C only.
        EXPECT_EQ(e.d().m_lineBitmapWidth, 10 * (glyphs().GlyphWidth(10) + glyphs().GlyphWidth(12)));
        // A click at the first column of C puts the caret before index 2, past the zero-width
        // code.
        e.toStrip(10 + 10 * glyphs().GlyphWidth(10));  // the first column of C
        EXPECT_EQ(e.d().m_caret, 2);
    }
}
