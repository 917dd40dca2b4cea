// Starts the map viewer installed beside this program and ends at once, without waiting for it: 0 when
// the viewer started, else 1 with the reason on stderr (a user who started the launcher by hand, or a
// log, learns where the viewer was looked for).

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <csignal>
#include <cstdio>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit fails with EFBIG, which every writer reports and cleans up
    // after, rather than ending the program by SIGXFSZ half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(discardMessage);
    QCoreApplication app(argc, argv);
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KSV_MapViewer"));
    QProcess viewer;
    viewer.setProgram(program);
    viewer.setStandardInputFile(QProcess::nullDevice());
    viewer.setStandardOutputFile(QProcess::nullDevice());
    viewer.setStandardErrorFile(QProcess::nullDevice());
    if (!viewer.startDetached()) {
        std::fprintf(stderr, "Geolaunch: the map viewer %s could not be started: %s\n",
                     qUtf8Printable(QDir::toNativeSeparators(program)), qUtf8Printable(viewer.errorString()));
        return 1;
    }
    return 0;
}
