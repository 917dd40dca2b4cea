#include "player/KestrovaCarvaultPCPlayerApp.h"

#include "common/ProgramState.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

namespace {

QWidget* shownMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QDialog*>(w))
            return w;
    }
    return nullptr;
}

}  // namespace

TEST(PlayerApp, MainWindowOpensAndClosingItEndsTheProgram)
{
    CKestrovaCarvaultPCPlayerApp app(QLocale("en_US"));
    EXPECT_EQ(g_CountryCode, 1);

    bool shown = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* w = shownMainWindow()) {
            shown = true;
            w->close();
        } else if (waited.elapsed() > 20000) {
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
        }
    });
    poll.start();

    EXPECT_EQ(app.InitInstance(), FALSE);
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownMainWindow(), nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.exitInstanceCount(), 1);
}
