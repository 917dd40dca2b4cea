/*
 * Groups the walk's files into camera folders keyed by the listed "type/camera" texts, and builds
 * a folder's name table from its noted runs only when a partner is first sought there. A look-up
 * resolves the asked folder on disk once and keeps the table pointer, or the empty table, under
 * the asked key.
 */
#include "recordings/CameraFolderNames.h"

#include "platform/CardPaths.h"
#include "platform/PathResolver.h"
#include "recordings/RecordingScanner.h"

void CameraFolderNames::noteRun(std::size_t first, std::size_t end)
{
    Folder& folder = m_folders[*m_files[first].typeFolder + QLatin1Char('/') + *m_files[first].camera];
    folder.runs.emplace_back(first, end);
}

const CardFolderNames& CameraFolderNames::partnerFolderNames(const QString& typeFolder, const QString& camera)
{
    const QString key = typeFolder + QLatin1Char('/') + camera;
    auto it = m_partnerFolders.find(key);
    if (it == m_partnerFolders.end()) {
        const QString found = resolveListedPath(joinCardPath(joinCardPath(m_root, typeFolder), camera));
        // The camera folder's own name on disk: asking "cam1" and finding ".../CAM1" gives "CAM1".
        const QString actual = found.mid(found.lastIndexOf(QLatin1Char('/')) + 1);
        const auto names = m_folders.find(typeFolder + QLatin1Char('/') + actual);
        // A folder missing on disk, or one that held no noted files, answers with the empty table.
        it = m_partnerFolders.insert(
            key, found.isEmpty() || names == m_folders.end() ? &m_none : &madeNames(names->second));
    }
    return **it;
}

const CardFolderNames& CameraFolderNames::madeNames(Folder& folder)
{
    // Filled once; later partners in this folder reuse the table.
    if (!folder.made) {
        folder.made = true;
        std::size_t files = 0;
        for (const auto& run : folder.runs)
            files += run.second - run.first;
        // The count of every run's files, so the inserts that follow do not grow the table.
        folder.names.reserve(qsizetype(files));
        for (const auto& run : folder.runs)
            insertNames(folder.names, run.second - run.first,
                        [&](std::size_t at) -> const QString* { return m_files[run.first + at].name; });
    }
    return folder.names;
}
