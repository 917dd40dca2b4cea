// Test entry point: every test binary runs in a private HOME and XDG tree, on Qt's offscreen
// platform unless the caller chose one, at 96 DPI, with numbers formatted in the C locale.

#include "common/ProgramState.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

// Appended as a gtest listener, so ResetProgramState runs at the start of every test in the binary
// and no test begins with what an earlier one left behind.
class ResetStateListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ResetProgramState(); }
};

void prepareEnvironment(const QString& root)
{
    // Each variable names a folder under root that is created first, so the path exists before
    // anything reads it; for example XDG_CACHE_HOME becomes root/home/.cache.
    const auto set = [&](const char* name, const QString& sub) {
        QDir().mkpath(root + "/" + sub);
        qputenv(name, (root + "/" + sub).toLocal8Bit());
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CACHE_HOME", "home/.cache");
    set("XDG_RUNTIME_DIR", "runtime");
    // XDG_RUNTIME_DIR is expected to be usable only by its owner, so the folder is narrowed to
    // owner read, write and search.
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(root + "/home/Desktop");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const QString root = kcvtest::sessionRoot();
    // The environment must be set before QApplication is built, because Qt reads the platform,
    // scaling and logging variables at construction.
    prepareEnvironment(root);
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    // Set after QApplication, since its construction on Unix applies the locale from the
    // environment, which could change how numbers are written.
    std::setlocale(LC_NUMERIC, "C");
    kcvtest::installStrictUiHooks();
    testing::UnitTest::GetInstance()->listeners().Append(new ResetStateListener);
    const int rc = RUN_ALL_TESTS();
    // Runs after every test has finished; the tests' result is kept and returned unchanged.
    kcvtest::removeSessionRoot();
    return rc;
}
