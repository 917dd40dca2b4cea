#pragma once
// Widths for a row of skinned buttons that share the room before the next control, so that no
// caption is shrunk while the row has room to spare: each button as wide as its captions need at
// its own font where the room allows (never narrower than its template); where it does not, each
// keeps at least what its captions need at the readable size (kSmallestLabelFont), and the room
// left is shared out toward the full widths. Only a row too short even for that gives way
// everywhere alike, and its captions shrink as before.

#include <vector>

struct ButtonRowSlot {
    int width = 0;     // the template's width
    int natural = 0;   // what the captions need at the button's font
    int readable = 0;  // what they need at the readable size
};

// The widths of the buttons, in order; room is what the buttons may take together (the gaps between
// them left out).
std::vector<int> FitButtonRow(const std::vector<ButtonRowSlot>& buttons, int room);
// Whether the room holds every button at its full width (its template's or its captions' at its font,
// the wider): FitButtonRow then reads no readable width, which need not be measured.
bool ButtonRowFitsWhole(const std::vector<ButtonRowSlot>& buttons, int room);
