#pragma once
// What the settings pages share: Enter and Esc swallowed on the page and its children (edits
// included; they would reach a default button or the dialog's reject), and the band behind a
// highlighted section.

#include "platform/ui/WinMessage.h"

#include <QtCore/QRect>

// Whether a page's PreTranslateMessage swallows the message.
bool IsPageSwallowedKey(const MSG* pMsg);

// The band between two separators (their rectangles in the page): across the upper one's width,
// from 3 pixels below its top to 2 pixels above the lower one's bottom.
RECT SectionBandRect(const QRect& above, const QRect& below);
