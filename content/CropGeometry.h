#pragma once
// Where the display-picture converter shows a picture and its crop frame. The source pane is
// 480 x 320 at (10, 10) of the converter's client area and the result pane beside it; the frame
// keeps the panes' 3:2 shape and grows by 4.8 x 3.2 pane pixels per zoom step (1 to 100). All
// rectangles have their right and bottom edges excluded; a limit of 0 is not set yet.

#include "platform/WinTypes.h"

#include <QtCore/QString>

inline constexpr RECT kCropSourcePane{10, 10, 490, 330};
inline constexpr RECT kCropResultPane{500, 10, 980, 330};
inline constexpr double kCropStepX = 4.8;
inline constexpr double kCropStepY = 3.2;
inline constexpr int kCropMinZoom = 1;
inline constexpr int kCropMaxZoom = 100;

// How a W x H picture lies on the source pane: scale is pane pixels per picture pixel, fitW x fitH
// the picture pixels the whole pane spans (the picture at their top left), dispW x dispH the size
// the picture takes on the pane (dispH exceeds the pane for pictures wider than high but less wide
// than 3:2).
struct PictureFit {
    double scale = 0;
    int fitW = 0;
    int fitH = 0;
    int dispW = 0;
    int dispH = 0;
};
PictureFit FitPictureToPane(int width, int height);

// The zoom a text gives: its leading decimal digits (after blanks and a sign), 0 when none.
int ZoomFromText(const QString& text);

// The frame with its size following the zoom; a frame whose left and top are both 0 (none yet)
// starts at the pane's top left.
RECT CropFrameForZoom(const RECT& frame, int zoom);

// The zoom cut so that the frame fits the picture on the pane, never below 1; zoom when it fits.
int CutZoomToPicture(int zoom, const RECT& frame, const PictureFit& fit);

// The right and bottom edge of the picture on the pane.
POINT CropLimits(const PictureFit& fit);

// Moves the frame, keeping its size, back inside the source pane and the set limits: first
// horizontally, then vertically; the pane's left and top edges win over the limits.
void ClampCropFrame(RECT& frame, POINT limit);

// Centres the frame on p (client pixels) when p lies on the source pane (edges included), both
// limits are set and p is not past them. True when it did.
bool CentreCropFrame(RECT& frame, POINT p, POINT limit);

enum class CropStep { Left, Up, Right, Down };

// Moves the frame one pixel (an arrow key), not past the pane's edges or the limits (so Right and
// Down do nothing before the limits are set). True when it moved.
bool MoveCropFrameByKey(RECT& frame, CropStep step, POINT limit);

// The picture pixels under the frame: the part of the fitW x fitH area (picture at its top left)
// that the frame covers, at least one pixel each way.
RECT CropSourceRect(const RECT& frame, int zoom, const PictureFit& fit);
