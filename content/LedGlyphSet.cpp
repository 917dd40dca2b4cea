/*
 * Loads the 86 LED glyphs from four folders under a base folder, all or none. Each folder's .idf
 * files are listed, sorted without regard to case and counted against FolderFileCounts. The first
 * three folders are then read in order into codes 0 to 76, and the brand folder's files are
 * matched by exact name to codes 77 to 85. Any failure records the first reason in m_error and
 * clears every glyph. Glyph and GlyphWidth answer by code afterwards.
 */
#include "content/LedGlyphSet.h"

#include "common/RecordingNames.h"
#include "common/StringCompare.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

const char* const LedGlyphSet::FolderNames[FolderCount] = {"integer", "alphabet", "symbol", "orviablack"};
const int LedGlyphSet::FolderFileCounts[FolderCount] = {10, 27, 40, 9};
const char* const LedGlyphSet::BrandFileNames[9] = {"orvia1.idf", "orvia2.idf", "orvia3.idf",
                                                    "orvia4.idf", "orvia5.idf", "orvia6.idf",
                                                    "orvia7.idf", "orvia8.idf", "orvia_Icon.idf"};

namespace {

bool hasGlyphExtension(const QString& path)
{
    // Whatever GetExtensionType stores in ext is compared with ".idf" ignoring case, so ".IDF"
    // counts too.
    QString ext;
    GetExtensionType(ext, path);
    return ext.compare(QLatin1String(".idf"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString LedGlyphSet::DefaultBaseFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/led/");
}

void LedGlyphSet::clearGlyphs()
{
    for (auto& glyph : m_glyphs)
        glyph.reset();
}

BOOL LedGlyphSet::LoadGlyphSet(const QString& baseFolder)
{
    // Cleared first so that a reload never mixes glyphs of two sets, even when it fails early.
    clearGlyphs();
    m_error.clear();
    QString base = baseFolder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');

    for (int f = 0; f < FolderCount; ++f) {
        QStringList& list = m_glyphFiles[f];
        list.clear();
        const QString folder = base + QLatin1String(FolderNames[f]) + QLatin1Char('/');
        // Hidden files count as well: the folder is listed as a whole.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            const QString path = folder + entry.fileName();
            if (entry.isFile() && hasGlyphExtension(path))
                list.append(path);
        }
        // The listing comes unsorted (NoSort), so this case-blind sort decides which file gets
        // which code, for example the first integer/ file becomes code 0.
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; });
    }
    for (int f = 0; f < FolderCount; ++f) {
        // All counts are checked before any file is read, so a folder with a wrong count fails
        // without any reading.
        if (m_glyphFiles[f].size() != FolderFileCounts[f]) {
            m_error = QStringLiteral("%1%2/ holds %3 glyph files, %4 expected")
                          .arg(base, QLatin1String(FolderNames[f]))
                          .arg(m_glyphFiles[f].size())
                          .arg(FolderFileCounts[f]);
            return FALSE;
        }
    }

    const auto read = [&](int code, const QString& path) {
        QString reason;
        // MaxGlyphColumns serves as maxSize: a glyph file of more than 64 bytes, one byte per
        // column, is refused.
        m_glyphs[code] = ReadWholeFile(path, MaxGlyphColumns, &reason);
        // Only the first failure is recorded; reading goes on, but the whole set is cleared at the
        // end.
        if (!m_glyphs[code] && m_error.isEmpty())
            m_error = QStringLiteral("glyph %1 unusable: %2").arg(code).arg(reason);
    };
    int code = 0;
    // Codes run on across the first three folders: integer 0-9, alphabet 10-36 and symbol 37-76.
    for (int f = 0; f < 3; ++f) {
        for (const QString& path : m_glyphFiles[f])
            read(code++, path);
    }
    for (const QString& path : m_glyphFiles[3]) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        for (int b = 0; b < 9; ++b) {
            // The name match is exact and case-sensitive, unlike the extension test and the sort.
            // A file that matches no brand name is counted but never read.
            if (name == QLatin1String(BrandFileNames[b]))
                read(FirstBrandCode + b, path);
        }
    }
    // Nine .idf files need not carry all nine brand names, so a brand code can stay unread; the
    // first missing name becomes the reason.
    if (m_error.isEmpty() && !IsComplete()) {
        for (int b = 0; b < 9; ++b) {
            if (!m_glyphs[FirstBrandCode + b]) {
                m_error = QStringLiteral("%1%2/%3 is missing")
                              .arg(base, QLatin1String(FolderNames[3]), QLatin1String(BrandFileNames[b]));
                break;
            }
        }
    }
    if (!m_error.isEmpty()) {
        clearGlyphs();
        return FALSE;
    }
    return TRUE;
}

const FileBlock* LedGlyphSet::Glyph(int code) const
{
    if (code < 0 || code >= GlyphCount)
        return nullptr;
    return m_glyphs[code].get();
}

int LedGlyphSet::GlyphWidth(int code) const
{
    const FileBlock* glyph = Glyph(code);
    return glyph ? glyph->size : 0;
}

bool LedGlyphSet::IsComplete() const
{
    return std::all_of(m_glyphs.begin(), m_glyphs.end(), [](const auto& g) { return g != nullptr; });
}
