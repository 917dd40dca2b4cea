/*
 * Edits the LED line as a list of code strings with a caret index, keeping the column count and
 * the line's bitmap in step. Edit is the entry point for changes. It applies an add, or a removal
 * that keeps glyphs paired with their spacers, and updates m_lineLength. Redraw then measures the
 * line with RenderLine, sizes m_lineBitmap and renders into it. Caret moves step over glyph and
 * spacer pairs, and Load and Clear replace the whole line. Widths come from the glyph set given at
 * construction or through SetGlyphs; without one, every code counts 0 columns.
 */
#include "content/LedLine.h"

#include "content/LedGlyphSet.h"
#include "content/LedMessageRecord.h"

#include <QtGui/QPainter>

#include <algorithm>

LedLine::LedLine(const LedGlyphSet* glyphs) : m_glyphs(glyphs) {}

int LedLine::GlyphWidth(int code) const
{
    return m_glyphs ? m_glyphs->GlyphWidth(code) : 0;
}

int LedLine::EntryCode(int index) const
{
    // Entries that are out of range or not a number give -1, for which GlyphWidth answers 0
    // columns.
    if (index < 0 || index >= m_lineCodes.size())
        return -1;
    bool ok = false;
    const int code = m_lineCodes[index].toInt(&ok);
    return ok ? code : -1;
}

bool LedLine::IsSpacer(int index) const
{
    return EntryCode(index) == LedGlyphSet::SpacerCode;
}

int LedLine::UseGlyph(BOOL insert, int code)
{
    if (code < 0 || code >= LedGlyphSet::GlyphCount || !m_glyphs)
        return 0;
    // The current glyph changes even without insert; a code with no glyph leaves it null.
    m_currentGlyph = m_glyphs->Glyph(code);
    if (!insert || !m_currentGlyph)
        return 0;
    // For example, 60 columns plus a 5-column glyph is refused here, while 59 plus 5 reaches
    // exactly 64 and is left for InsertCode to decide.
    if (m_lineColumns + m_currentGlyph->size > MaxColumns)
        return 0;
    return InsertCode(code, m_currentGlyph) ? 1 : 0;
}

bool LedLine::InsertCode(int code, const FileBlock* glyph)
{
    const int width = glyph ? glyph->size : 0;
    // Before the end of the line, a glyph that reaches exactly 64 columns would leave no room for
    // its spacer, so it is refused; at the end it may fill the line without one.
    if (m_caret < m_lineLength && code != LedGlyphSet::SpacerCode && m_lineColumns + width == MaxColumns)
        return false;
    // The caret is clamped to the list so that a stale caret still inserts at a valid place.
    const int at = std::clamp(m_caret, 0, int(m_lineCodes.size()));
    m_lineCodes.insert(at, QString::number(code));
    m_lineColumns += width;
    // The caret moves past the new entry, so the spacer added next lands right after its glyph.
    m_caret = at + 1;
    return true;
}

void LedLine::removeAt(int index)
{
    // The stored column count of a damaged file need not match its glyphs.
    m_lineColumns = std::max(0, m_lineColumns - GlyphWidth(EntryCode(index)));
    m_lineCodes.removeAt(index);
}

bool LedLine::Edit(LineEditKind kind, int code)
{
    bool changed = false;
    const int size = int(m_lineCodes.size());
    m_caret = std::clamp(m_caret, 0, size);
    switch (kind) {
        case LE_ADD:
            UseGlyph(TRUE, code);
            // A spacer is added unless the entry before the caret already is one. The add counts
            // as a change even when the glyph was refused.
            if (m_caret > 0 && !IsSpacer(m_caret - 1))
                UseGlyph(TRUE, LedGlyphSet::SpacerCode);
            changed = true;
            break;
        case LE_BACKSPACE:
            if (size == 0 || m_caret == 0)
                break;
            // Backspace after a spacer removes the spacer and then the glyph before it. Because
            // the caret has not moved yet, index m_caret - 2 after the first removal is that
            // glyph.
            if (IsSpacer(m_caret - 1)) {
                int removed = 1;
                removeAt(m_caret - 1);
                if (m_caret - 2 >= 0) {
                    removeAt(m_caret - 2);
                    ++removed;
                }
                m_caret -= removed;
            } else {
                removeAt(m_caret - 1);
                --m_caret;
            }
            changed = true;
            break;
        case LE_DELETE:
            if (m_caret >= size)
                break;
            // At a glyph, Delete removes it and the entry that slides into its place, normally its
            // spacer; a spacer at the caret goes alone.
            if (IsSpacer(m_caret)) {
                removeAt(m_caret);
            } else {
                removeAt(m_caret);
                if (m_caret < m_lineCodes.size())
                    removeAt(m_caret);
            }
            changed = true;
            break;
        case LE_REDRAW:
            break;
    }
    // m_lineLength follows the list only after a change; LE_REDRAW leaves it as it is and only
    // redraws.
    if (changed)
        m_lineLength = int(m_lineCodes.size());
    Redraw();
    return changed;
}

void LedLine::Home()
{
    m_caret = 0;
}

void LedLine::End()
{
    m_caret = m_lineLength;
}

void LedLine::Left()
{
    // Does nothing with fewer than two entries or a caret below 2, so a caret at 1 stays there.
    if (m_lineCodes.size() < 2 || m_caret < 2)
        return;
    // A caret after a spacer steps back over the spacer and its glyph together.
    m_caret -= IsSpacer(m_caret - 1) ? 2 : 1;
}

void LedLine::Right()
{
    if (m_lineCodes.size() < 2 || m_caret == m_lineLength)
        return;
    // Right always steps two entries, a glyph and its spacer, and stops at the line's length.
    m_caret = std::min(m_caret + 2, m_lineLength);
}

void LedLine::ClickAt(int x)
{
    int caret = m_lineLength;
    int start = 0;
    // For example, with dot size 10 and widths 5 then 1, the glyph covers 0-49 and the spacer
    // 50-59. A click at 55 puts the caret after the spacer at 2, and a click at 20 puts it at 0. A
    // click beyond all entries leaves the caret at the end.
    for (int i = 0; i < m_lineCodes.size(); ++i) {
        const int end = start + m_dotSize * GlyphWidth(EntryCode(i));
        if (x >= start && x < end) {
            caret = IsSpacer(i) ? i + 1 : i;
            break;
        }
        start = end;
    }
    m_caret = std::min(caret, m_lineLength);
}

void LedLine::Load(const LedMessageRecord& record)
{
    m_lineCodes.clear();
    for (int i = 0; i < record.GlyphCount(); ++i)
        m_lineCodes.append(QString::number(record.glyphCodes[i]));
    // The record's stored column count is kept as it is, not recomputed from the glyphs.
    m_lineColumns = record.ColumnCount();
    m_lineLength = int(m_lineCodes.size());
    m_caret = m_lineLength;
}

void LedLine::Clear()
{
    m_lineCodes.clear();
    m_lineColumns = 0;
    m_lineLength = 0;
    m_caret = 0;
}

void LedLine::RenderLine(QImage* dc, int& width, int dotSize)
{
    int x = 0;
    for (int i = 0; i < m_lineCodes.size(); ++i) {
        if (m_lineCodes[i].isEmpty())
            continue;
        const int code = EntryCode(i);
        // Called only to update the current glyph; with insert FALSE the line never changes.
        UseGlyph(FALSE, code);
        // Looked up by code, not through the current glyph: a code without one draws nothing.
        const FileBlock* glyph = m_glyphs ? m_glyphs->Glyph(code) : nullptr;
        if (!glyph)
            continue;
        if (dc)
            DrawDotColumns(dotSize, glyph, dc, x);
        x += dotSize * glyph->size;
    }
    width = x;
    if (!dc || dc->isNull())
        return;
    QPainter painter(dc);
    painter.setPen(QPen(Qt::black, 0));
    const int height = DotRows * dotSize;
    // Lines end one pixel short of their end point, as the line drawing they imitate does.
    for (int gx = 0; gx <= width; gx += dotSize)
        painter.drawLine(gx, 0, gx, height - 1);
    for (int gy = 0; gy <= height; gy += dotSize) {
        if (width > 0)
            painter.drawLine(0, gy, width - 1, gy);
    }
}

void LedLine::Redraw()
{
    m_lineBitmapWidth = 0;
    m_lineBitmapHeight = 0;
    int width = 0;
    // This first pass has no image and only measures, so the bitmap can be sized exactly before
    // the second pass draws.
    RenderLine(nullptr, width, m_dotSize);
    if (width > 0) {
        m_lineBitmap = QImage(width, DotRows * m_dotSize, QImage::Format_RGB32);
        m_lineBitmap.fill(Qt::white);
        RenderLine(&m_lineBitmap, width, m_dotSize);
    } else {
        // An empty line, or one with no drawable glyph, leaves a null bitmap, while the height
        // below is still set.
        m_lineBitmap = QImage();
    }
    m_lineBitmapWidth = width;
    m_lineBitmapHeight = DotRows * m_dotSize;
}

int LedLine::ColumnsBeforeCaret() const
{
    int columns = 0;
    // Bounded by the list size, so a caret past the end counts every entry.
    for (int i = 0; i < std::min(m_caret, int(m_lineCodes.size())); ++i)
        columns += GlyphWidth(EntryCode(i));
    return columns;
}

QList<int> LedLine::Codes() const
{
    QList<int> codes;
    for (int i = 0; i < m_lineCodes.size(); ++i)
        codes.append(EntryCode(i));
    return codes;
}
