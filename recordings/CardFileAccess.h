#pragma once
// The files behind the recording list's rows on the card. Each folder is listed once and its names
// answer every later question about that folder, so listing a large card asks the disk once per folder
// rather than once per row.

#include "recordings/CardFolderNames.h"
#include "recordings/RecordingFileAccess.h"

#include <QtCore/QHash>

#include <unordered_map>

class CardFileAccess : public RecordingFileAccess {
public:
    // Text files are read in the device's code page.
    explicit CardFileAccess(int countryCode);

    bool exists(const QString& path) override;
    ParkingTrigger parkingTrigger(const QString& path, RecordingExt ext, int modelCode) override;
    // Reads at most the first few KiB of the file: a device text's first line is short, and a
    // recording named like a text must not be read whole.
    std::optional<QString> firstLine(const QString& path) override;

private:
    // The path as on disk, or empty when it does not exist.
    QString actualPath(const QString& path);

    int countryCode_;
    std::unordered_map<QString, CardFolderNames> folders_;  // by folder as found on disk
    QHash<QString, QString> resolvedFolders_;  // folder as asked -> as found on disk (empty: missing)
};
