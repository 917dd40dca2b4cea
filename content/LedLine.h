#pragma once
// The LED line being composed: glyph codes with a caret between them. Every glyph is followed by
// the one-column spacer, except a glyph that brings the line to exactly 64 columns at its end; the
// line never exceeds the display's 64 columns. A code without a glyph (only a damaged file holds
// one) is kept but counts 0 columns and draws nothing.

#include "content/FileBlock.h"
#include "platform/WinTypes.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class LedGlyphSet;
struct LedMessageRecord;

enum LineEditKind : int {
    LE_ADD = 1,
    LE_BACKSPACE = 2,
    LE_DELETE = 3,
    LE_REDRAW = 5,
};

class LedLine {
public:
    static constexpr int MaxColumns = 64;
    static constexpr int DotRows = 5;

    explicit LedLine(const LedGlyphSet* glyphs = nullptr);
    void SetGlyphs(const LedGlyphSet* glyphs) { m_glyphs = glyphs; }

    // Makes the code's glyph current; with insert, inserts the code when the line stays within 64
    // columns. Codes outside the set change nothing.
    int UseGlyph(BOOL insert, int code);
    // Inserts one entry at the caret; a glyph (not the spacer) that would make exactly 64 columns
    // before the end of the line is refused. True when inserted.
    bool InsertCode(int code, const FileBlock* glyph);

    // LE_ADD, LE_BACKSPACE or LE_DELETE on the line as it stands (the caller decides whether the
    // row may be edited), then the redraw. True when the edit counts as a change of the line: an
    // add, fitted or not, and a removal that removed something.
    bool Edit(LineEditKind kind, int code = 0);

    void Home();
    void End();
    void Left();
    void Right();
    // The caret for a click at x pixels from the strip's left edge (the dots start 10 further right).
    void ClickAt(int x);

    // Takes the line of a record: its codes, its stored column count, the caret at the end.
    void Load(const LedMessageRecord& record);
    void Clear();

    // Draws the dots and the grid from x = 0 into dc (may be null: only measures); width is the
    // width reached.
    void RenderLine(QImage* dc, int& width, int dotSize);
    // Rebuilds m_lineBitmap from the codes.
    void Redraw();

    int GlyphWidth(int code) const;
    int EntryCode(int index) const;
    bool IsSpacer(int index) const;
    // Columns of the entries before the caret.
    int ColumnsBeforeCaret() const;
    QList<int> Codes() const;

    QStringList m_lineCodes;
    int m_caret = 0;
    int m_lineLength = 0;
    int m_lineColumns = 0;
    const FileBlock* m_currentGlyph = nullptr;
    int m_dotSize = 10;
    QImage m_lineBitmap;
    int m_lineBitmapWidth = 0;
    int m_lineBitmapHeight = 0;

private:
    void removeAt(int index);

    const LedGlyphSet* m_glyphs = nullptr;
};
