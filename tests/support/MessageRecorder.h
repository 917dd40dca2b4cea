#pragma once
// Records the messages posted or sent to it, for tests of controls that notify their owner.

#include "platform/ui/WinMessage.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>

namespace kcvtest {

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const RecordedMessage&, const RecordedMessage&) = default;
};

// A widget so that it can parent the controls under test; it answers every message with 0.
class MessageRecorder : public QWidget, public MessageTarget {
public:
    explicit MessageRecorder(QWidget* parent = nullptr);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QList<RecordedMessage> messages;
    // The recorded messages whose code is this one (WM_USER for the skin notifications).
    QList<RecordedMessage> withCode(UINT message) const;
    void clear() { messages.clear(); }

protected:
    bool event(QEvent* e) override;
};

// Runs the event loop until the condition holds or the time is up; returns the condition. The default
// time only ends a hung test: a loaded machine may take long to get there.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

}  // namespace kcvtest
