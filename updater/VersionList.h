#pragma once
// The version list "VozirOrivava.txt" and the choice of updates from it, shared by the update program
// and the player's own start-up check.
//
// The list is INI text read by the profile rules (platform/ProfileFile.h). Section "VozirOrivava",
// key "items": the number of item sections "item0" ... ; each item has "model", "file", "info",
// "version" and "sha-1". Values are cut at 2047 characters; the first item without a model ends the
// list, whatever "items" says.

#include "updater/VozirOrivavaVersionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

inline constexpr const char* kVersionListName = "VozirOrivava.txt";

// TRUE when candidate sorts after current by UTF-16 code units: "1.10.0" is not newer than "1.9.0",
// equal texts are not newer, a longer text with the other as its prefix is.
bool IsNewerVersion(const QString& candidate, const QString& current);

// The items in index order; 8-bit text is read in the code page of countryCode.
QList<CVozirOrivavaVersionInfo> ReadVersionList(const QString& listFile, int countryCode);

// The update program's choice: every item for the player (model equal to viewerItem) newer than
// viewerVersion and every item for the device (model equal to a non-empty deviceModel) newer than
// firmwareVersion, in list order. For "KCV-510HD" the item's version must also start with the same
// character as firmwareVersion.
QList<CVozirOrivavaVersionInfo> SelectUpdaterItems(const QList<CVozirOrivavaVersionInfo>& items,
                                                   const QString& viewerItem, const QString& viewerVersion,
                                                   const QString& deviceModel,
                                                   const QString& firmwareVersion);

// The player's choice, by the same tests plus the update program's own item: each qualifying item
// replaces the version found before it, so the last qualifying item wins, not the greatest. An output
// is changed only when some item qualifies for it.
void SelectPlayerUpdates(const QList<CVozirOrivavaVersionInfo>& items, const QString& viewerItemName,
                         const QString& viewerVersion, const QString& updaterItemName,
                         const QString& updaterVersion, const QString& deviceModelName,
                         const QString& firmwareVersion, QString& newFirmwareVersion,
                         QString& newViewerVersion, QString& newUpdaterVersion);

// The text the update window shows for a selected item. The player's file name on the server carries
// one extra last character, which the shown name leaves out.
QString DescribeVersion(const CVozirOrivavaVersionInfo& item, const QString& infoText,
                        const QString& viewerItem);
