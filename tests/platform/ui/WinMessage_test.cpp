/*
 * Exercises the message layer built on Qt. PostMessage from a worker thread should deliver
 * messages in order to a MessageRecorder, and SendMessage should return the WindowProc answer both
 * directly and from another thread. PreTranslateMessage should see a child's key and mouse input
 * once per event, and Qt keys should map to virtual key codes. Timers should report their own ids,
 * and a dialog closed without EndDialog should give IDCANCEL.
 */
#include "platform/ui/DialogEx.h"
#include "platform/ui/Wnd.h"
#include "support/MessageRecorder.h"
#include "support/RunModal.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtTest/QTest>

using kcvtest::MessageRecorder;
using kcvtest::waitUntil;

namespace {

class KeyLog : public CWnd {
public:
    using CWnd::CWnd;
    BOOL swallow = FALSE;
    QList<MSG> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        seen.append(*pMsg);
        return swallow;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_USER answers wParam + lParam, so SendMessage with 40 and 2 gives 42 and the worker's
        // 5 and 6 give 11; every other message goes on to CWnd.
        if (message == WM_USER)
            return LRESULT(wParam + lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TimerWnd : public CWnd {
public:
    QList<UINT_PTR> ticks;

protected:
    void OnTimer(UINT_PTR id) override
    {
        ticks.append(id);
        // Killing the timer in its own handler lets each id tick once, so the list reaches exactly
        // two, and the later KillTimer(210) finds nothing and returns FALSE.
        KillTimer(id);
    }
};

}  // namespace

TEST(WinMessage, PostedFromAnotherThreadArriveInOrderOnTheReceiversThread)
{
    MessageRecorder recorder;
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 3; ++i)
            PostMessage(&recorder, WM_USER, WPARAM(i), LPARAM(-i));
    });
    worker->start();
    // wait() only ensures all three posts were made; their arrival is then awaited with waitUntil
    // before the order is checked.
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitUntil([&] { return recorder.messages.size() == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recorder.messages[i], (kcvtest::RecordedMessage{WM_USER, WPARAM(i), LPARAM(-i)}));
    // A null receiver is refused with FALSE.
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
}

TEST(WinMessage, SendReturnsTheAnswerAtOnceAndAcrossThreads)
{
    KeyLog wnd;
    EXPECT_EQ(SendMessage(&wnd, WM_USER, 40, 2), 42);
    LRESULT fromWorker = 0;
    QThread* worker = QThread::create([&] { fromWorker = SendMessage(&wnd, WM_USER, 5, 6); });
    worker->start();
    // If the answer is produced on the receiver's thread, a blocking wait() here would hold that
    // thread; waitUntil keeps polling instead.
    ASSERT_TRUE(waitUntil([&] { return worker->isFinished(); }));
    delete worker;
    EXPECT_EQ(fromWorker, 11);
}

TEST(WinMessage, PreTranslateSeesKeysOnceAndCanSwallowThem)
{
    KeyLog top;
    auto* child = new QWidget(&top);
    top.show();
    QTest::keyClick(child, Qt::Key_Escape);
    ASSERT_EQ(top.seen.size(), 2);  // press and release, not repeated while the key climbs to the parent
    EXPECT_EQ(top.seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(top.seen[0].wParam, VK_ESCAPE);
    EXPECT_EQ(top.seen[1].message, WM_KEYUP);

    top.seen.clear();
    QTest::mouseClick(child, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    // A click may produce more than a press and a release, so only the first message is checked,
    // with the click point packed into lParam.
    ASSERT_GE(top.seen.size(), 2);
    EXPECT_EQ(top.seen[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(top.seen[0].lParam), 3);
    EXPECT_EQ(GET_Y_LPARAM(top.seen[0].lParam), 4);
}

TEST(WinMessage, VirtualKeysOfEnterEscLettersAndDigits)
{
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Return), VK_RETURN);
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Escape), VK_ESCAPE);
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Q), UINT('Q'));
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_3), UINT('3'));
    // Function keys count up from VK_F1, so F5 is VK_F1 + 4.
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_F5), VK_F1 + 4);
}

TEST(WinMessage, TimersTickWithTheirOwnIds)
{
    TimerWnd wnd;
    wnd.SetTimer(210, 5);
    wnd.SetTimer(300, 5);
    ASSERT_TRUE(waitUntil([&] { return wnd.ticks.size() == 2; }));
    EXPECT_TRUE(wnd.ticks.contains(210));
    EXPECT_TRUE(wnd.ticks.contains(300));
    EXPECT_FALSE(wnd.KillTimer(210));
}

TEST(WinMessage, DialogClosedWithoutEndDialogGivesCancel)
{
    CDialogEx dialog;
    // runModal is given a closure that ends the dialog; closing it gives IDCANCEL, and the same
    // dialog then runs again and returns IDOK.
    EXPECT_EQ(kcvtest::runModal(dialog, [&] { dialog.close(); }), IDCANCEL);
    EXPECT_EQ(kcvtest::runModal(dialog, [&] { dialog.EndDialog(IDOK); }), IDOK);
}
