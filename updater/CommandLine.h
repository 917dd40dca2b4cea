#pragma once
// The update program's command line: five fields joined by '/', which the player builds and the
// update program splits.
//   0 g_CmdViewerItem      version-list key of the player ("Viewer"); empty: no player update
//   1 g_CmdViewerVersion   version of the installed player
//   2 g_CmdDeviceModel     the device's model name as the version list writes it; empty: no firmware
//   3 g_CmdFirmwareVersion the device's firmware version
//   4 g_CmdCardRoot        folder the firmware files go to, ending in '/'
// Field 4 is a native path full of '/', so it takes everything after the fourth '/': a folder is
// never cut.

#include <QtCore/QString>

extern QString g_CmdViewerItem;
extern QString g_CmdViewerVersion;
extern QString g_CmdDeviceModel;
extern QString g_CmdFirmwareVersion;
extern QString g_CmdCardRoot;

// The file name the player starts the update program by, from its own folder.
inline constexpr const char* kUpdaterProgramName = "KCV Updater";

// The field text: the arguments after the program name joined by one blank (the player passes the
// whole text as one argument); nothing is trimmed. Empty when there are none, or one empty one.
QString FieldTextFromArguments(int argc, const char* const* argv);

// Sets the five g_Cmd* fields from the field text; fields the text does not reach are empty.
void SplitCommandLineFields(const QString& fieldText);

// The field text the player hands over; fields 0-3 must not contain '/'.
QString UpdaterCommandLine(const QString& viewerItem, const QString& viewerVersion,
                           const QString& deviceModel, const QString& firmwareVersion,
                           const QString& sourceRoot);
