#pragma once
// The check before a recording plays: whether an AVI file plays as its writer made it, or is offered
// for repair (telemetry/DivFixppCore.h) first. It reads the headers, the index and the heads of the
// OpenDML parts, never the movi list, so that its answer costs little however large the file is.

#include "platform/WinTypes.h"

#include <QtCore/QString>

// TRUE for a RIFF AVI whose index is whole: a RIFF size that is not 0, and a movi list closed by an
// idx1 whose entries all name chunks of the streams the header declares inside the movi list (JUNK
// may lie between), or by the OpenDML parts that carry indexes of their own, each whole in the file.
// A file without an index and without a video stream is whole (some writers make sound-only files
// so), and one without a movi list among its first elements is judged by its header alone. FALSE
// marks a recording to repair: no RIFF AVI header, a RIFF size of 0, or an index missing, cut or
// garbled; also a file that cannot be opened.
BOOL IsAviFile(const QString& path);
