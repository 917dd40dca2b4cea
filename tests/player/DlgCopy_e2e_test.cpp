// The copy dialog on a real X server, held in the middle of its second file.

#include "player/dialogs/DlgCopy.h"

#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/ui/ColorConvert.h"
#include "skin/SkinPalette.h"
#include "skin/TextProgressCtrl.h"
#include "support/RunModal.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <atomic>

TEST(DlgCopyOnScreen, ShowsItsTextsAndTheBarHalfWay)
{
    SetUiFace(g_CountryCode);
    kcvtest::TempDir dir;
    // The worker is held at the start of the second file until the picture is taken.
    std::atomic<bool> reached{false}, released{false};
    AtomicFileFaults::clear();
    AtomicFileFaults::setStepHook([&](AtomicFileFaults::Step step, int n) {
        if (step != AtomicFileFaults::Step::Create || n != 2)
            return;
        reached = true;
        while (!released)
            QThread::msleep(5);
    });
    CDlgCopy dlg;
    dlg.AddFile(dir.write("a.mp4", "a"), dir.file("out/a.mp4"));
    dlg.AddFile(dir.write("b.mp4", "b"), dir.file("out/b.mp4"));
    QImage shot;
    const int end = kcvtest::runModal(dlg, [&] {
        const bool held = QTest::qWaitFor([&] { return reached.load(); }, 60000);
        if (held) {
            QTest::qWait(2 * int(CDlgCopy::kTickMs));
            shot = kcvtest::grabWindowShown(dlg, "copy_dialog.png");
        }
        released = true;
        ASSERT_TRUE(held);
    });
    AtomicFileFaults::clear();
    EXPECT_EQ(end, 0);
    ASSERT_EQ(shot.size(), dlg.size());
    // The bar's left half is filled in the accent colour, its right half not.
    const QRect bar = dlg.ProgressCtrl()->geometry().translated(dlg.GetClientWidget()->pos());
    const auto accentIn = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += shot.pixel(x, bar.center().y() - 3) == toQColor(g_ColorAccent).rgb();
        return n;
    };
    EXPECT_GT(accentIn(bar.left() + 4, bar.left() + bar.width() / 2 - 4), bar.width() / 4);
    EXPECT_EQ(accentIn(bar.left() + bar.width() / 2 + 4, bar.right() - 4), 0);
}
