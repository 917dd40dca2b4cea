/*
 * Reduces the colours of an RGB888 picture with an octree. Each pixel's colour walks down one
 * level per bit and is summed into a leaf. Whenever the leaves outnumber m_maxColors, the newest
 * remaining node at the deepest level that still has one is merged into a leaf. m_reducible holds
 * one list per level of the interior nodes not yet merged. FillPalette then writes each leaf's
 * average colour in tree order.
 */
#include "content/Quantizer.h"

#include <QtGui/QImage>

#include <algorithm>

CQuantizer::CQuantizer(UINT maxColors, UINT colorBits)
    : m_maxColors(maxColors), m_colorBits(std::min<UINT>(colorBits, 8))
{
}

CQuantizer::~CQuantizer()
{
    FreeTree(m_root);
}

void CQuantizer::FreeTree(OctreeNode* node)
{
    if (!node)
        return;
    for (OctreeNode* child : node->children)
        FreeTree(child);
    delete node;
}

BOOL CQuantizer::CollectColors(const QImage& picture)
{
    if (picture.format() != QImage::Format_RGB888)
        return FALSE;
    for (int y = picture.height() - 1; y >= 0; --y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            InsertColor(row[3 * x], row[3 * x + 1], row[3 * x + 2], 0);
            // Merging after every pixel keeps the leaf count at or under m_maxColors throughout.
            while (m_leafCount > m_maxColors)
                MergeDeepestNode();
        }
    }
    return TRUE;
}

void CQuantizer::InsertColor(BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    OctreeNode** slot = &m_root;
    for (UINT level = 0;; ++level) {
        if (!*slot) {
            *slot = new OctreeNode{};
            // A node created at depth m_colorBits is a leaf, and every shallower one is pushed
            // onto the front of its level's list.
            if (level == m_colorBits) {
                (*slot)->leaf = TRUE;
                ++m_leafCount;
            } else {
                (*slot)->nextReducible = m_reducible[level];
                m_reducible[level] = *slot;
            }
        }
        OctreeNode* node = *slot;
        if (node->leaf) {
            ++node->pixelCount;
            node->redSum += red;
            node->greenSum += green;
            node->blueSum += blue;
            node->alphaSum += alpha;
            return;
        }
        const int shift = 7 - int(level);
        // Level 0 uses each channel's top bit, with red as the highest bit: red 200, green 10 and
        // blue 255 give index 5.
        const int index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        slot = &node->children[index];
    }
}

void CQuantizer::MergeDeepestNode()
{
    int level = int(m_colorBits) - 1;
    while (level > 0 && !m_reducible[level])
        --level;
    OctreeNode* node = m_reducible[level];
    if (!node)
        return;
    m_reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;

    UINT children = 0;
    for (OctreeNode*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        node->alphaSum += child->alphaSum;
        FreeTree(child);
        child = nullptr;
        ++children;
    }
    node->leaf = TRUE;
    // The node's children become one leaf, so merging 3 children lowers the count by 2.
    m_leafCount = m_leafCount + 1 - children;
}

void CQuantizer::FillPalette(BYTE* palette, UINT paletteEntries) const
{
    UINT index = 0;
    CollectLeafColors(m_root, palette, paletteEntries, index);
}

void CQuantizer::CollectLeafColors(const OctreeNode* node, BYTE* palette, UINT paletteEntries,
                                   UINT& index) const
{
    if (!node)
        return;
    if (node->leaf) {
        // Leaves past paletteEntries still advance index but write nothing. Averages truncate, so
        // reds 10 and 13 give 11.
        if (index < paletteEntries && node->pixelCount > 0) {
            BYTE* entry = palette + 4 * index;
            entry[0] = BYTE(node->blueSum / node->pixelCount);
            entry[1] = BYTE(node->greenSum / node->pixelCount);
            entry[2] = BYTE(node->redSum / node->pixelCount);
            entry[3] = BYTE(node->alphaSum / node->pixelCount);
        }
        ++index;
        return;
    }
    for (const OctreeNode* child : node->children)
        CollectLeafColors(child, palette, paletteEntries, index);
}
