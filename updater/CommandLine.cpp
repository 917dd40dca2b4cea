/*
 * Splits the update program's field text into the five shared g_Cmd* strings and builds that text
 * for the player; SplitCommandLineFields overwrites every field, so values from an earlier call
 * never survive.
 */
#include "updater/CommandLine.h"

#include "common/ProgramState.h"

#include <QtCore/QStringList>

QString g_CmdViewerItem;
QString g_CmdViewerVersion;
QString g_CmdDeviceModel;
QString g_CmdFirmwareVersion;
QString g_CmdCardRoot;

static StateReset reset([] {
    g_CmdViewerItem.clear();
    g_CmdViewerVersion.clear();
    g_CmdDeviceModel.clear();
    g_CmdFirmwareVersion.clear();
    g_CmdCardRoot.clear();
});

QString FieldTextFromArguments(int argc, const char* const* argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts.append(QString::fromLocal8Bit(argv[i]));
    return parts.join(u' ');
}

void SplitCommandLineFields(const QString& fieldText)
{
    QString* fields[] = {&g_CmdViewerItem, &g_CmdViewerVersion, &g_CmdDeviceModel, &g_CmdFirmwareVersion,
                         &g_CmdCardRoot};
    qsizetype start = 0;
    for (int i = 0; i < 5; ++i) {
        // Start passes the end only after a field ended without '/': for "Viewer/1.2", fields 2 to
        // 4 come out empty.
        if (start > fieldText.size()) {
            fields[i]->clear();
            continue;
        }
        // The last field skips the search, so "a/b/c/d/e/f/" gives field 4 "e/f/".
        const qsizetype slash = i < 4 ? fieldText.indexOf(u'/', start) : -1;
        const qsizetype end = slash < 0 ? fieldText.size() : slash;
        *fields[i] = fieldText.mid(start, end - start);
        // Size plus one marks the text as used up.
        start = slash < 0 ? fieldText.size() + 1 : slash + 1;
    }
}

QString UpdaterCommandLine(const QString& viewerItem, const QString& viewerVersion,
                           const QString& deviceModel, const QString& firmwareVersion,
                           const QString& sourceRoot)
{
    return QStringList{viewerItem, viewerVersion, deviceModel, firmwareVersion, sourceRoot}.join(u'/');
}
