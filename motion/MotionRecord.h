#pragma once
// Where each model keeps its motion areas in the settings record: the cell masks (little-endian
// 64-bit values, bit i = cell i of the grid) of the grid models, or the eight rectangle bytes of the
// node models. The eight bytes interleave the channels: front x start, rear x start + 6, front y
// start, rear y start, front x span, rear x span, front y span, rear y span. The rear picture is thus
// counted to the right of the front one on a strip 12 parts wide. Selections are the editor's
// (first x node, first y node, last x node, last y node).

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <vector>

struct MotionRecordLayout {
    int code = 0;
    int fileBytes = 0;    // bytes of the file read and written (89 for 304, its file form)
    int recordBytes = 0;  // bytes of the in-memory record (179 for 304)
    int frontMask = -1;   // offset of the front mask, or -1
    int rearMask = -1;    // offset of the rear mask, or -1
    int rect = -1;        // offset of the eight rectangle bytes, or -1
};

// The layout of a model with motion areas; null for every other code.
const MotionRecordLayout* MotionRecordLayoutOf(int code);
// Whether the model stores rectangles (304-306) rather than cell masks.
bool IsMotionRectModel(int code);
// The settings file the motion-area command uses: Setup/setup.bin under the card root for the
// rectangle models, under the source folder for every other model.
QString MotionSetupPath(int code);

ULONGLONG ReadMotionMask(const BYTE* record, int offset);
void WriteMotionMask(BYTE* record, int offset, ULONGLONG mask);
// The stored rectangle of a channel (1 front, 2 rear) as a selection, brought into the grid (x nodes
// 0..6, y nodes 0..8): a damaged record cannot point the editor outside its nodes.
void MotionRectFromRecord(const BYTE* record, int offset, int channel, int sel[4]);
// Stores a selection: start = first node (rear x + 6), span = last - first, each as one byte.
void MotionRectToRecord(BYTE* record, int offset, int channel, const int sel[4]);

// The record as the motion-area command reads it at every press. status is 0 when it may go on, else
// the message to show: 685 when the file cannot be opened for reading and writing or read, 669 when
// it is shorter than the model's record (a short file would leave the record partly unset), 670 when
// it is longer and the country is 82. A model without motion areas only needs the file to open.
struct MotionRecordRead {
    int status = 0;
    QString path;  // the file as found on the card
    std::vector<BYTE> record;
};
MotionRecordRead ReadMotionRecord(int code, int countryCode);
