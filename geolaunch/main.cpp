// Starts the map viewer installed beside this program and ends at once with 0, whatever happened:
// the player notices a viewer that did not start by not finding its window.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(discardMessage);
    QCoreApplication app(argc, argv);
    QProcess viewer;
    viewer.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KSV_MapViewer")));
    viewer.setStandardInputFile(QProcess::nullDevice());
    viewer.setStandardOutputFile(QProcess::nullDevice());
    viewer.setStandardErrorFile(QProcess::nullDevice());
    viewer.startDetached();
    return 0;
}
