// The copy dialog on a real X server, held in the middle of its second file.

#include "player/dialogs/DlgCopy.h"

#include "common/ProgramState.h"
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

TEST(DlgCopyOnScreen, ShowsItsTextsAndTheBarHalfWay)
{
    SetUiFace(g_CountryCode);
    kcvtest::TempDir dir;
    const QString fifo = dir.file("b.mp4");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CDlgCopy dlg;
    dlg.AddFile(dir.write("a.mp4", "a"), dir.file("out/a.mp4"));
    dlg.AddFile(fifo, dir.file("out/b.mp4"));
    QImage shot;
    const int end = kcvtest::runModal(dlg, [&] {
        // A writer end opens without blocking only once the copy reads the second file.
        const QByteArray path = QFile::encodeName(fifo);
        int fd = -1;
        for (int tries = 0; tries < 3000 && fd < 0; ++tries) {
            fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            QTest::qWait(10);
        }
        if (fd < 0) {
            // The copy never got there in time; when it does, let its read end at once rather than
            // block the dialog (and the test) for good.
            std::thread([path] {
                const int writer = ::open(path.constData(), O_WRONLY);
                if (writer >= 0)
                    ::close(writer);
            }).detach();
        }
        ASSERT_GE(fd, 0);
        QTest::qWait(2 * int(CDlgCopy::kTickMs));
        shot = kcvtest::grabWindowShown(dlg, "copy_dialog.png");
        ::close(fd);
    });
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
