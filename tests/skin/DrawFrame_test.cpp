/*
 * Tests of CDrawFrame, the skinned dialog frame, mostly through RenderFrame and synthetic mouse
 * and key events without a screen grab. TestFrame records the notifications, closes, caption drags
 * and initialisations a derived dialog would see, and its client of 396 x 268 makes a 400 x 300
 * window. The kCloseBox, kMaxBox and kMinBox points are measured from that window's right edge, so
 * they hold only for frames of this size with a caption.
 */
#include "skin/DrawFrame.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"
#include "skin/SkinPalette.h"

#include "common/ProgramState.h"
#include "platform/ProgramVersion.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>

namespace {

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// Records what a derived dialog would see: the notifications of its controls, closes, and the
// start of a caption drag.
class TestFrame : public CDrawFrame {
public:
    explicit TestFrame(int style, bool caption = true) : CDrawFrame(104, nullptr, caption)
    {
        m_nCaptionStyle = style;
        SetClientSize(396, 268);  // window 400 x 300
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Records first and then passes each message on, so the frame's own handling still runs.
        if (message == WM_USER)
            notifications.append({wParam, lParam});
        if (message == WM_CLOSE)
            ++closes;
        return CDrawFrame::WindowProc(message, wParam, lParam);
    }
    void OnFrameEnterSizeMove() override { ++drags; }
    BOOL OnInitDialog() override
    {
        ++inits;
        return CDrawFrame::OnInitDialog();
    }

    QList<QPair<WPARAM, LPARAM>> notifications;
    int closes = 0;
    int drags = 0;
    int inits = 0;
};

void showFrame(CDrawFrame& f)
{
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
}

// The close, maximise and minimise boxes are 20 pixels apart from the right edge.
const QPoint kCloseBox(400 - 33, 12);  // (L+2, T+2) of the close box: inside, off its glyph
const QPoint kMaxBox(400 - 53, 12);
const QPoint kMinBox(400 - 73, 12);
const QPoint kCaption(200, 15);

}  // namespace

TEST(DrawFrameTables, SystemMenuAndLogoWidth)
{
    EXPECT_EQ(SystemMenuStatesFor(true, false), (SystemMenuStates{false, false, true, false, true}));
    EXPECT_EQ(SystemMenuStatesFor(false, true), (SystemMenuStates{false, false, false, true, true}));
    EXPECT_EQ(SystemMenuStatesFor(false, false), (SystemMenuStates{true, true, true, true, false}));
    // FrameLogoWidth also gives 114 for an argument of 18.
    EXPECT_EQ(FrameLogoWidth(18), 114);  // 23 + 4 - 2 - 7 at 96 DPI

    CGdiPlusBitmapResource logo;
    ASSERT_TRUE(logo.Load(128));
    EXPECT_EQ(logo.Bitmap().size(), QSize(356, 56));
    // A failed load leaves the resource empty.
    EXPECT_FALSE(logo.Load(999));
    EXPECT_TRUE(logo.IsEmpty());
}

TEST(DrawFrame, ClientAreaGeometryWithAndWithoutCaption)
{
    SetUiFace(1);
    TestFrame framed(FCS_PLAIN);
    // The caption face follows the last SetUiFace: 1 gives Times New Roman, 82 Verdana.
    EXPECT_EQ(framed.CaptionFace(), "Times New Roman");
    EXPECT_EQ(framed.size(), QSize(400, 300));
    EXPECT_EQ(framed.GetClientWidget()->geometry(), QRect(2, 30, 396, 268));
    EXPECT_EQ(framed.m_rcClient, (RECT{0, 0, 396, 268}));

    SetUiFace(82);
    TestFrame bare(FCS_PLAIN, false);
    EXPECT_EQ(bare.CaptionFace(), "Verdana");
    // Without a caption the window is the client alone and the client widget sits at (0, 0).
    EXPECT_EQ(bare.size(), QSize(396, 268));
    EXPECT_EQ(bare.GetClientWidget()->geometry(), QRect(0, 0, 396, 268));
}

TEST(DrawFrame, CaptionBoxStatesFollowTheMouse)
{
    TestFrame f(FCS_SYSBOXES);
    showFrame(f);
    // Renders afresh at each call, so every check sees the states after the last event.
    const auto at = [&](QPoint p) { return f.RenderFrame().pixel(p); };
    EXPECT_EQ(at(kCaption), px(g_ColorCaptionBack));
    EXPECT_EQ(at(QPoint(1, 150)), px(g_ColorCaptionBack));  // border
    EXPECT_EQ(at(QPoint(200, 150)), px(g_ColorBack));       // client background
    EXPECT_EQ(at(kCloseBox), px(g_ColorCaptionBack));

    QTest::mouseMove(&f, kMaxBox);
    // Hover moves from box to box: only the box under the mouse is in the hover state.
    EXPECT_EQ(f.m_nMaxState, SBS_HOVER);
    EXPECT_EQ(f.m_nCloseState, SBS_NORMAL);
    EXPECT_EQ(at(kMaxBox), px(g_ColorHover));
    QTest::mouseMove(&f, kCloseBox);
    EXPECT_EQ(f.m_nCloseState, SBS_HOVER);
    EXPECT_EQ(f.m_nMaxState, SBS_NORMAL);

    // Pressed, then released elsewhere: nothing happens and the box stays pressed until the next
    // move over the caption.
    QTest::mousePress(&f, Qt::LeftButton, {}, kCloseBox);
    EXPECT_EQ(at(kCloseBox), px(g_ColorPressed));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, kCaption);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.closes, 0);
    // Released off the box: no close, and the pressed state is kept until the next move over the
    // caption resets it.
    EXPECT_EQ(f.m_nCloseState, SBS_PRESSED);
    QTest::mouseMove(&f, kCaption);
    EXPECT_EQ(f.m_nCloseState, SBS_NORMAL);
    EXPECT_EQ(at(kCloseBox), px(g_ColorCaptionBack));
}

TEST(DrawFrame, MaximizeBoxTogglesItsRecordAndAMaximizedCaptionCannotBeDragged)
{
    TestFrame f(FCS_SYSBOXES);
    showFrame(f);
    QTest::mousePress(&f, Qt::LeftButton, {}, kCaption);
    QTest::mouseRelease(&f, Qt::LeftButton, {}, kCaption);
    // A press in the caption counts as one drag start.
    EXPECT_EQ(f.drags, 1);

    QTest::mouseMove(&f, kMaxBox);
    QTest::mousePress(&f, Qt::LeftButton, {}, kMaxBox);
    QTest::mouseRelease(&f, Qt::LeftButton, {}, kMaxBox);
    // Press and release on the maximise box set m_bMaximized, and the box goes back to normal.
    EXPECT_EQ(f.m_bMaximized, TRUE);
    EXPECT_EQ(f.m_nMaxState, SBS_NORMAL);
    QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(200, 15));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(200, 15));
    // Maximised, the same caption press starts no drag.
    EXPECT_EQ(f.drags, 1);
}

TEST(DrawFrame, CloseBoxEndsTheDialogWithCancel)
{
    for (int style : {FCS_CLOSEONLY, FCS_SYSBOXES}) {
        TestFrame f(style);
        // Queued with zero delay so the clicks run inside DoModal's loop; the 5-second timer ends
        // a run whose click failed with -1, so a failure shows as a wrong result rather than a
        // hang.
        QTimer::singleShot(0, &f, [&] {
            QTest::mouseMove(&f, kCloseBox);
            QTest::mousePress(&f, Qt::LeftButton, {}, kCloseBox);
            QTest::mouseRelease(&f, Qt::LeftButton, {}, kCloseBox);
        });
        QTimer::singleShot(5000, &f, [&] { f.EndDialog(-1); });
        EXPECT_EQ(f.DoModal(), IDCANCEL) << "style " << style;
        // The close box ends the dialog through exactly one WM_CLOSE.
        EXPECT_EQ(f.closes, 1);
    }
}

TEST(DrawFrame, BoxesOfOtherStylesAreCaption)
{
    // A plain caption has no boxes: a click where the close box would be starts a drag instead.
    TestFrame f(FCS_PLAIN);
    showFrame(f);
    QTest::mousePress(&f, Qt::LeftButton, {}, kCloseBox);
    QTest::mouseRelease(&f, Qt::LeftButton, {}, kCloseBox);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    // With FCS_PLAIN the point of the close box is caption: a press there starts a drag and closes
    // nothing.
    EXPECT_EQ(f.drags, 1);
    EXPECT_EQ(f.RenderFrame().pixel(kCloseBox), px(g_ColorCaptionBack));
}

TEST(DrawFrame, CaptionDoubleClickByStyle)
{
    struct Case {
        int style;
        BOOL maximized;
    };
    // Only FCS_SYSBOXES maximises on a caption double click; the other styles leave the frame as
    // it was.
    for (const Case& c : {Case{FCS_PLAIN, FALSE}, Case{FCS_VERSION, FALSE}, Case{FCS_SYSBOXES, TRUE}}) {
        TestFrame f(c.style);
        showFrame(f);
        QTest::mouseDClick(&f, Qt::LeftButton, {}, kCaption);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.m_bMaximized, c.maximized) << "style " << c.style;
        EXPECT_EQ(f.isMaximized(), c.maximized == TRUE) << "style " << c.style;
        EXPECT_TRUE(f.isVisible());
    }
}

TEST(DrawFrame, EscAndEnterNeverCloseIt)
{
    TestFrame f(FCS_PLAIN);
    auto* button = new CSkinButton(f.GetClientWidget(), 170);
    button->setGeometry(10, 10, 80, 24);
    button->setFocusPolicy(Qt::StrongFocus);
    bool stillOpen = false;
    QTimer::singleShot(0, &f, [&] {
        button->setFocus();
        // The keys go both to the focused button and to the frame itself.
        for (QWidget* target : {static_cast<QWidget*>(button), static_cast<QWidget*>(&f)}) {
            QTest::keyClick(target, Qt::Key_Escape);
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
        }
        QCoreApplication::processEvents();
        stillOpen = f.isVisible();
        // Ends the run from inside the same turn, after the keys, so DoModal returns IDOK only if
        // they left it open.
        f.EndDialog(IDOK);
    });
    EXPECT_EQ(f.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(f.closes, 0);
}

TEST(DrawFrame, ControlNotificationsReachTheDialog)
{
    TestFrame f(FCS_PLAIN);
    auto* button = new CSkinButton(f.GetClientWidget(), 170);
    button->setGeometry(10, 10, 80, 24);
    showFrame(f);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.notifications.size(), 1);
    // A skin button's click reaches the dialog as WM_USER with SN_BUTTON_CLICK and the button's
    // id.
    EXPECT_EQ(f.notifications[0], (QPair<WPARAM, LPARAM>{SN_BUTTON_CLICK, 170}));
}

TEST(DrawFrame, WithoutCaptionNoFrameBehaviour)
{
    TestFrame f(FCS_SYSBOXES, false);
    showFrame(f);
    // Without a caption there are no boxes: the same point from the right edge is ordinary client
    // area, and clicking it neither closes nor changes the close state.
    QTest::mouseMove(f.GetClientWidget(), QPoint(396 - 33, 12));
    QTest::mouseClick(f.GetClientWidget(), Qt::LeftButton, {}, QPoint(396 - 33, 12));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.m_nCloseState, SBS_NORMAL);
    const QImage img = f.RenderFrame();
    EXPECT_EQ(img.pixel(5, 5), px(g_ColorBack));
    EXPECT_EQ(img.pixel(396 - 33, 12), px(g_ColorBack));
}

TEST(DrawFrame, WindowCloseGoesThroughWmClose)
{
    TestFrame f(FCS_PLAIN);
    // Closing the window from code also goes through WM_CLOSE and ends the run with IDCANCEL.
    QTimer::singleShot(0, &f, [&] { f.close(); });
    QTimer::singleShot(5000, &f, [&] { f.EndDialog(-1); });
    EXPECT_EQ(f.DoModal(), IDCANCEL);
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(f.inits, 1);
    EXPECT_TRUE(f.isHidden());
    showFrame(f);
    // Showing it again after DoModal does not run OnInitDialog a second time.
    EXPECT_EQ(f.inits, 1);  // set up once, not at every show
}

// The version caption names the program's own version, the same in every language, after a caption
// in the UI language.
TEST(DrawFrame, VersionCaptionShowsTheProgramVersion)
{
    const std::pair<UiLanguage, QString> cases[] = {
        {UiLanguage::English, "Version: "},
        {UiLanguage::Korean, QString::fromUtf8("버전: ")},
        {UiLanguage::Japanese, QString::fromUtf8("バージョン: ")}};
    for (const auto& [language, caption] : cases) {
        setUiLanguage(language);
        TestFrame frame(FCS_VERSION);
        frame.SetVersionText("9.9.9");
        QStringList drawn;
        // The observer is restored right after rendering so later tests are not recorded.
        const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) { drawn << t.text; });
        frame.RenderFrame();
        SetDrawnTextObserver(before);
        // Exactly one text is drawn: the caption of the language followed by programVersion(), not
        // the "9.9.9" passed to SetVersionText.
        EXPECT_EQ(drawn, QStringList{caption + programVersion()});
    }
    // The UI language is process-wide state, so it is set back to English for later tests.
    setUiLanguage(UiLanguage::English);
}
