#pragma once
// Writing a device file so that a failure leaves the file that was there whole.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Writes bytes to a temporary file beside path and renames it over path once every byte is on
// disk. FALSE with reason, and path untouched, when anything fails (a short write included). within,
// when given, is the folder the write must stay in (the card), links followed.
BOOL WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* reason = nullptr,
                        const QString& within = {});
