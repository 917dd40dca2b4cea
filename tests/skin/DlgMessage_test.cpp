/*
 * Tests of CDlgMessage, the skinned message box: which of its three buttons each type shows, their
 * captions and results, keys, the modal run and the hook that answers instead of it, one-shot font
 * heights, the text layout and the modeless and self-deleting uses. ShownBox shows a box without a
 * modal run so a test can click it and read result(). RealBoxes removes the hook so ShowMessage
 * opens the real window, and pressLater queues the action that acts on that window once its modal
 * loop is running.
 */
#include "skin/DlgMessage.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"
#include "support/MessageRecorder.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// A box of a type shown without a modal run, so that a test can click and read result().
struct ShownBox {
    CDlgMessage box;
    explicit ShownBox(UINT type, const QString& text = "Text")
    {
        box.SetMessage(type, text);
        // Create shows the box without a modal loop, which is why click and key read result()
        // instead of a return value.
        box.Create();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    int click(CSkinButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        return box.result();
    }
    int key(Qt::Key key)
    {
        // Reset first, so a key that sets no result reads -1 rather than the previous key's
        // answer.
        box.setResult(-1);
        QTest::keyClick(&box, key);
        QCoreApplication::processEvents();
        return box.result();
    }
};

// The real window only shows when no handler answers for it. Should an action miss its box, the run
// still ends instead of waiting.
class RealBoxes {
public:
    RealBoxes()
    {
        // With no handler the real box is shown; the destructor puts the strict hooks back.
        setUiHookHandler(nullptr);
        // The timer repeats every 3 seconds for as long as the guard lives, closing any modal
        // widget still open and failing the test.
        m_guard.setInterval(3000);
        QObject::connect(&m_guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the box was still open";
                modal->close();
            }
        });
        m_guard.start();
    }
    ~RealBoxes() { kcvtest::installStrictUiHooks(); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    QTimer m_guard;
};

// Acts on the modal box once its run has started.
void pressLater(std::function<void(CDlgMessage*)> act)
{
    // A zero-delay timer fires only once ShowMessage's modal loop runs; if the active modal widget
    // is not a CDlgMessage the action is skipped and the guard closes the window.
    QTimer::singleShot(0, [act] {
        if (auto* box = dynamic_cast<CDlgMessage*>(QApplication::activeModalWidget()))
            act(box);
    });
}

}  // namespace

TEST(DlgMessage, ButtonsCaptionsAndAnswersOfEachType)
{
    struct Case {
        UINT type;
        bool left, middle, right;
        QString leftText, middleText, rightText;
        int leftResult, middleResult, rightResult;
    };
    const Case cases[] = {
        {MBT_OK, false, false, true, {}, {}, "OK", 0, 0, IDOK},
        {MBT_YESNO, false, true, true, {}, "Yes", "No", 0, IDYES, IDNO},
        {MBT_OKCANCEL, false, true, true, {}, "OK", "Cancel", 0, IDYES, IDNO},
        {MBT_FORMAT, true, true, true, "Fast Format", "Raw Format", "Cancel", IDOK, IDNO, IDCANCEL},
        {MBT_SDCHECK, true, true, true, "Error Test", "Speed Test", "Cancel", IDOK, IDNO, IDCANCEL},
        {MBT_NOBUTTONS, false, false, false, {}, {}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const bool visible[3] = {c.left, c.middle, c.right};
        const QString texts[3] = {c.leftText, c.middleText, c.rightText};
        const int results[3] = {c.leftResult, c.middleResult, c.rightResult};
        for (int i = 0; i < 3; ++i) {
            // A new box for each button, since a click hides the box it belongs to.
            ShownBox shown(c.type);
            CSkinButton* buttons[3] = {shown.box.m_btnLeft, shown.box.m_btnMiddle, shown.box.m_btnRight};
            EXPECT_EQ(buttons[i]->isVisible(), visible[i]) << i;
            if (!visible[i])
                continue;
            EXPECT_EQ(buttons[i]->CaptionText(), texts[i]) << i;
            EXPECT_EQ(shown.click(buttons[i]), results[i]) << i;
            EXPECT_FALSE(shown.box.isVisible());
        }
    }
}

TEST(DlgMessage, EnterAndSpaceAnswerYesEscCancelsWhateverTheType)
{
    for (UINT type : {MBT_OK, MBT_OKCANCEL, MBT_FORMAT, MBT_NOBUTTONS}) {
        SCOPED_TRACE(type);
        ShownBox shown(type);
        // Return and Space give IDYES and Escape IDCANCEL for each type tried, MBT_NOBUTTONS
        // included.
        EXPECT_EQ(shown.key(Qt::Key_Return), IDYES);
        EXPECT_EQ(shown.key(Qt::Key_Space), IDYES);
        EXPECT_EQ(shown.key(Qt::Key_Escape), IDCANCEL);
    }
}

TEST(DlgMessage, ModalRunAnswersWithTheButtonOrKey)
{
    const RealBoxes realBoxes;
    pressLater([](CDlgMessage* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(ShowMessageId(242, MBT_OK), IDYES);
    pressLater(
        [](CDlgMessage* box) { QTest::mouseClick(box->m_btnRight, Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_EQ(ShowMessageId(242, MBT_OK), IDOK);
    // Closing the window without a button counts as IDCANCEL.
    pressLater([](CDlgMessage* box) { box->close(); });
    EXPECT_EQ(ShowMessage(MBT_OKCANCEL, "Closed by the window manager"), IDCANCEL);
}

TEST(DlgMessage, HookAnswersInsteadOfTheWindow)
{
    kcvtest::UiScript ui;
    // Two answers queued, taken one per prompt in order.
    ui.answerMessageBox(IDYES).answerMessageBox(IDNO, "card");
    EXPECT_EQ(ShowMessageId(242, MBT_OKCANCEL), IDYES);
    EXPECT_EQ(ShowMessage(MBT_YESNO, "Format the card?"), IDNO);
    ASSERT_EQ(ui.prompts().size(), 2);
    EXPECT_EQ(ui.prompts()[0].text, loadString(242));
    // A box shown by string id gets that id, as text, for its caption.
    EXPECT_EQ(ui.prompts()[0].caption, "242");
    EXPECT_EQ(ui.prompts()[0].type, UINT(MBT_OKCANCEL));
    EXPECT_EQ(ui.prompts()[1].text, "Format the card?");
    EXPECT_EQ(ui.prompts()[1].type, UINT(MBT_YESNO));
}

// A height asked for one box is that box's only: the next box has the default again.
TEST(DlgMessage, OneShotFontHeightIsTakenOnce)
{
    const RealBoxes realBoxes;
    QList<int> shown;
    const auto readAndClose = [&shown](CDlgMessage* box) {
        shown << box->m_font.pixelSize();
        box->close();
    };
    pressLater(readAndClose);
    // The 18 applies to this box only; the next call without a height gets the pixel size of a
    // height of 16.
    ShowMessage(MBT_OK, "A longer text", 18);
    pressLater(readAndClose);
    ShowMessage(MBT_OK, "The next one");
    pressLater(readAndClose);
    ShowMessageId(242, MBT_OK, 18);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], CreateSkinFont(18, 400, g_UiFaceName).pixelSize());
    EXPECT_EQ(shown[1], CreateSkinFont(16, 400, g_UiFaceName).pixelSize());
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[2], shown[0]);

    DlgMessageOptions updater;
    updater.fontHeight = 15;
    // A height given in the options is fixed at construction.
    CDlgMessage own(nullptr, updater);
    EXPECT_EQ(own.m_font.pixelSize(), CreateSkinFont(15, 400, g_UiFaceName).pixelSize());
}

TEST(DlgMessage, TextIsCentredAndTallTextStartsAtTheTop)
{
    const RECT area{10, 10, 326, 149};
    // The area is 316 wide, so a 100-wide text starts (316 - 100) / 2 = 108 in from x = 10, at
    // 118, and ends at 218; a text as large as the area or larger gets the area itself.
    EXPECT_EQ(CenteredTextRect(area, 100, 20), (RECT{118, 69, 218, 90}));
    EXPECT_EQ(CenteredTextRect(area, 316, 139), area);
    EXPECT_EQ(CenteredTextRect(area, 400, 500), area);
    EXPECT_EQ(CenteredTextRect(area, 101, 21), (RECT{117, 69, 219, 90}));
}

TEST(DlgMessage, LayoutFromTheTemplate)
{
    ShownBox shown(MBT_OK, "One line");
    CDlgMessage& box = shown.box;
    // The right button spans x 234 to 336 and y 172 to 197; the text area stops 20 pixels above
    // its top edge, at 203 - 25 - 20 = 158.
    EXPECT_EQ(box.m_rcClient, (RECT{0, 0, 336, 203}));
    EXPECT_EQ(box.m_btnRight->geometry(), QRect(234, 172, 102, 25));
    EXPECT_EQ(box.m_rcText, (RECT{10, 10, 326, 203 - 25 - 20}));
    EXPECT_EQ(box.m_nCaptionStyle, FCS_PLAIN);

    // The text is drawn plain in the dialog text colour inside the text area only.
    box.SetMessage(MBT_OK, "<b>WWWW</b>");
    const QImage frame = box.RenderFrame();
    // The client area inside the rendered frame is offset by the border and caption height.
    const QRect client(kFrameBorder, kFrameCaptionHeight, 336, 203);
    int inside = 0, outside = 0;
    for (int y = client.top(); y <= client.bottom(); ++y) {
        for (int x = client.left(); x <= client.right(); ++x) {
            if (frame.pixel(x, y) == toQColor(g_ColorBack).rgb())
                continue;
            const QPoint c(x - client.left(), y - client.top());
            // Each pixel that differs from the background is in client coordinates; it must be
            // inside the text area or the right button.
            if (toQRect(box.m_rcText).contains(c))
                ++inside;
            else if (!box.m_btnRight->geometry().contains(c))
                ++outside;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(DlgMessage, BusyNoteIsModelessAndOwnedByItsCaller)
{
    // The test owns the note and deletes it itself.
    auto* note = new CDlgMessage;
    note->SetMessageId(MBT_NOBUTTONS, 242);
    EXPECT_EQ(note->m_strText, loadString(242));
    note->Create();
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->isModal());
    EXPECT_FALSE(note->m_btnLeft->isVisible() || note->m_btnMiddle->isVisible() ||
                 note->m_btnRight->isVisible());
    delete note;

    CDlgMessage unknown;
    unknown.SetMessageId(MBT_OK, 999999);
    // An id with no string leaves the text empty.
    EXPECT_TRUE(unknown.m_strText.isEmpty());
}

TEST(DlgMessage, DestroyOnAnswerOption)
{
    DlgMessageOptions options;
    options.destroyOnAnswer = true;
    QPointer<CDlgMessage> box = new CDlgMessage(nullptr, options);
    box->SetMessage(MBT_OK, "Downloading");
    box->Create();
    QTest::keyClick(box.data(), Qt::Key_Escape);
    // Runs the pending deleteLater; the QPointer turns null once the box is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}
