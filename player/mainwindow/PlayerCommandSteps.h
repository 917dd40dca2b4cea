#pragma once
// The steps the main window's commands share: the refusal while the motion area is edited, pausing
// before a dialog, the play state and the Play button that shows it, the row count of the list in use, and
// the row the previous-recording command plays.

#include "platform/WinTypes.h"

class CDlgControl;

// While the motion-area editor is active: shows message 652 and answers true (the command stops).
bool RefuseWhileMotionEdit(BOOL motionEdit);
// Stops playback for a dialog: clears the play state, pauses the players and repaints Play.
void PauseForDialog(const CDlgControl& window);
// The one way the window's play state changes: sets it and shows it on Play (caption and glyph).
void SetPlayState(const CDlgControl& window, bool playing);
// Shows the play state on Play (button 172) as it stands, after code outside the window changed it.
void RepaintPlayButton(const CDlgControl& window);
// Rows of the list the source uses (the two-channel list for two-camera sources).
int ActiveRecordingCount(const CDlgControl& window);

// The row the previous command plays, or -1 for none: the row before the current one; before the
// first row the first row again, but only while nothing plays.
int PreviousRecordingRow(int count, int currentRow, bool playing);
