#pragma once
// The octree colour reduction of the user-image preview. Colours are added one pixel at a time;
// after every pixel the newest inner node of the deepest level is merged for as long as the tree
// holds more leaves than allowed, so the palette depends on the order of the pixels.

#include "platform/WinTypes.h"

class QImage;

struct OctreeNode {
    BOOL leaf;
    UINT pixelCount;
    UINT redSum;
    UINT greenSum;
    UINT blueSum;
    UINT alphaSum;
    OctreeNode* children[8];
    OctreeNode* nextReducible;
};

class CQuantizer {
public:
    CQuantizer(UINT maxColors = 252, UINT colorBits = 8);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    // Adds every pixel of a 24-bit picture (QImage::Format_RGB888), the bottom row first and each
    // row left to right, as a bottom-up DIB stores them. FALSE for any other pixel format.
    BOOL CollectColors(const QImage& picture);

    // Writes one palette entry (blue, green, red, reserved) per leaf from entry 0, in the order of
    // a depth-first walk that visits children 0 to 7. paletteEntries bounds what may be written.
    void FillPalette(BYTE* palette, UINT paletteEntries = 256) const;

    UINT LeafCount() const { return m_leafCount; }

private:
    void InsertColor(BYTE red, BYTE green, BYTE blue, BYTE alpha);
    void MergeDeepestNode();
    void CollectLeafColors(const OctreeNode* node, BYTE* palette, UINT paletteEntries, UINT& index) const;
    static void FreeTree(OctreeNode* node);

    OctreeNode* m_root = nullptr;
    UINT m_leafCount = 0;
    OctreeNode* m_reducible[9] = {};
    UINT m_maxColors;
    UINT m_colorBits;
};
