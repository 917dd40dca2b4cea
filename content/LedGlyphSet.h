#pragma once
// The LED glyph set: one glyph per file in four folders, numbered by glyph code.
//   integer/     10 files  codes 0-9    (by sorted path)
//   alphabet/    27 files  codes 10-35, then the spacer 36
//   symbol/      40 files  codes 37-76  (76 is Space)
//   orviablack/   9 files  codes 77-85  (by exact file name)

#include "content/FileBlock.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <memory>

class LedGlyphSet {
public:
    static constexpr int GlyphCount = 86;
    static constexpr int SpacerCode = 36;
    static constexpr int SpaceCode = 76;
    static constexpr int FirstBrandCode = 77;
    // The display is 64 columns wide; no glyph can be wider.
    static constexpr int MaxGlyphColumns = 64;
    static constexpr int FolderCount = 4;
    static const char* const FolderNames[FolderCount];
    static const int FolderFileCounts[FolderCount];
    static const char* const BrandFileNames[9];

    // The program's folder followed by "plugins/led/".
    static QString DefaultBaseFolder();

    // Lists the four folders under baseFolder and reads every glyph. An incomplete set (a folder
    // whose count of .idf files is not the expected one, a brand file missing, a glyph file that
    // is empty, unreadable or wider than the display) keeps no glyph and gives FALSE, with the
    // reason in m_error.
    BOOL LoadGlyphSet(const QString& baseFolder = DefaultBaseFolder());

    // The glyph of a code, nullptr for codes without one.
    const FileBlock* Glyph(int code) const;
    // Columns of a code's glyph, 0 without one.
    int GlyphWidth(int code) const;
    bool IsComplete() const;

    std::array<QStringList, FolderCount> m_glyphFiles;
    std::array<std::unique_ptr<FileBlock>, GlyphCount> m_glyphs;
    QString m_error;

private:
    void clearGlyphs();
};
