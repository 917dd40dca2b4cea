#pragma once
// The names of each camera folder of a card with type folders, which the scan's walk
// (RecordingScanTypeFolders.cpp) looks a file's partner up in. A folder's table is made only when a
// partner is first looked for in it: on a card of pairs the front folders' tables are never made. Used
// by the scan only.

#include "platform/LargePages.h"
#include "recordings/CardFolderNames.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

// A file deep enough to be a recording: its type folder, camera folder and name (or the folder below
// the camera folder holding it). The texts are the listings' own, which the walk holds until its end:
// one folder's entries share the same type and camera texts, so a comparison of places tells a folder
// change.
struct TypeFolderFile {
    const QString* typeFolder;
    const QString* camera;
    const QString* name;
};
using TypeFolderFiles = std::vector<TypeFolderFile, LargeAllocator<TypeFolderFile>>;

class CameraFolderNames {
public:
    // root: the folder holding the type folders, as found on disk; files: the walk's, kept alive and
    // unchanged for as long as this is asked.
    CameraFolderNames(const QString& root, const TypeFolderFiles& files) : m_root(root), m_files(files) {}

    CameraFolderNames(const CameraFolderNames&) = delete;
    CameraFolderNames& operator=(const CameraFolderNames&) = delete;

    // Notes files [first, end), which lie in one camera folder. Every run is noted before the first
    // look-up: the answers point into the tables.
    void noteRun(std::size_t first, std::size_t end);
    // The names of camera below typeFolder as found on disk, for a partner's look-up; a missing folder
    // holds nothing. The last answer is kept for the next file of the same folder, which asks again with
    // the same texts (compared by place).
    const CardFolderNames& partnerNames(const QString* typeFolder, const QString& camera)
    {
        if (m_lastNames && typeFolder == m_lastType && &camera == m_lastCamera)
            return *m_lastNames;
        m_lastNames = &partnerFolderNames(*typeFolder, camera);
        m_lastType = typeFolder;
        m_lastCamera = &camera;
        return *m_lastNames;
    }

private:
    // A camera folder's runs of files, and its table once made.
    struct Folder {
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        bool made = false;
        CardFolderNames names;
    };

    const CardFolderNames& partnerFolderNames(const QString& typeFolder, const QString& camera);
    const CardFolderNames& madeNames(Folder& folder);

    const QString& m_root;
    const TypeFolderFiles& m_files;
    // By "type/camera" as listed; the answers point into it, so its tables stay where they are made.
    std::unordered_map<QString, Folder> m_folders;
    // By "type/camera" as asked: the table of the folder found on disk, or m_none.
    QHash<QString, const CardFolderNames*> m_partnerFolders;
    const CardFolderNames m_none;
    const CardFolderNames* m_lastNames = nullptr;
    const QString* m_lastType = nullptr;
    const QString* m_lastCamera = nullptr;
};
