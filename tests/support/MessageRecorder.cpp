/*
 * Stores every message WindowProc receives in messages and answers each with 0. event first offers
 * each Qt event to dispatchMessageEvent and falls back to QWidget when it is not taken. waitUntil
 * spins the event loop until a condition holds or the time runs out.
 */
#include "support/MessageRecorder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

namespace kcvtest {

MessageRecorder::MessageRecorder(QWidget* parent) : QWidget(parent) {}

LRESULT MessageRecorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    messages.append({message, wParam, lParam});
    return 0;
}

QList<RecordedMessage> MessageRecorder::withCode(UINT message) const
{
    QList<RecordedMessage> out;
    for (const auto& m : messages) {
        if (m.message == message)
            out.append(m);
    }
    return out;
}

bool MessageRecorder::event(QEvent* e)
{
    if (dispatchMessageEvent(this, e))
        return true;
    return QWidget::event(e);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each round processes events for at most 20 ms and then sleeps 2 ms, so the wait may run past
    // timeoutMs by about one round.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace kcvtest
