#pragma once
// Whether the open source records front and rear: a two-camera model (102, 301-306), or a source
// without a usable settings file whose recordings include rear ones (channel code 301). Every part
// of the player that shows or walks both channels asks this one question.

bool IsTwoChannelSource(int modelCode, int channelCode);
