#pragma once
// Copy-data messages to another program's window, found by its title. The other program listens on
// a local socket named after its window title inside the user's private runtime folder
// (XDG_RUNTIME_DIR, owned by the user, no access for group or others); a window "exists" when a
// connection to that socket succeeds in time, so a socket file nobody listens on is no window. Each
// message is one frame: dwData (u32 LE), byte count (u32 LE), then the bytes. Unlike a synchronous
// window message the write wait is bounded, so a hung receiver cannot freeze the sender. The socket is
// the network module's (platform/NetworkLibrary.h), loaded by the first find: without it no window is
// found.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class LocalConnection;

inline constexpr UINT WM_COPYDATA = 0x004A;

inline constexpr int kFindWindowTimeoutMs = 200;
inline constexpr int kCopyDataWriteTimeoutMs = 1000;

// The user's runtime folder when it is private (absolute, a directory owned by the user, mode
// without group or other bits); empty otherwise.
QString privateRuntimeFolder();

// The socket path of the window with this title; empty when there is no private runtime folder or
// the title cannot name a file.
QString copyDataSocketPath(const QString& title);

// The frame of one copy-data message.
QByteArray copyDataFrame(DWORD dwData, const QByteArray& data);

// A window found by its title; it stays usable as long as the other side keeps the connection.
class CopyDataTarget {
public:
    ~CopyDataTarget();
    CopyDataTarget(const CopyDataTarget&) = delete;
    CopyDataTarget& operator=(const CopyDataTarget&) = delete;

    // The window titled exactly so, or null when nothing answers within the time.
    static std::unique_ptr<CopyDataTarget> find(const QString& title, int timeoutMs = kFindWindowTimeoutMs);

    // Sends one message; FALSE when it could not be written whole in time (the connection is then
    // dropped, so no partial frame is ever followed by another).
    BOOL sendCopyData(DWORD dwData, const QByteArray& data, int timeoutMs = kCopyDataWriteTimeoutMs);

    bool isConnected() const;

private:
    explicit CopyDataTarget(std::unique_ptr<LocalConnection> connection);

    std::unique_ptr<LocalConnection> connection_;
};
