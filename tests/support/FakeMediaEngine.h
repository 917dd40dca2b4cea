/*
 * Implements IMediaEngine against scripted fields. Open decides which channels exist, most later
 * calls answer with IsOpen, and the calls a test may check append their name and arguments to
 * calls. state becomes 3 after Play and 5 after Stop, and the pause calls toggle it between 3 and
 * 4. The receiver given to SetNotifyWindow gets messages only when the test calls postTime or
 * postEnded.
 */
#pragma once
// A media engine for window tests: it records what it was asked, answers with scripted values and
// posts the engine's time and end messages when the test says so.

#include "platform/ui/WinMessage.h"
#include "player/engine/MediaEngine.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace kcvtest {

class FakeMediaEngine : public IMediaEngine {
public:
    // Every call in order, as "Name(args)".
    QStringList calls;
    // Scripted answers.
    qint64 length = 60000;
    qint64 time = 0;
    SIZE frontSize{1920, 1080};
    SIZE rearSize{1280, 720};
    int state = 0;
    BOOL hasFront = FALSE;
    BOOL hasRear = FALSE;
    QObject* notify = nullptr;
    float rate = 1.0f;
    int volume = -1;

    // Posts what the real engine posts (SkinNotify codes 8 and 7) to the notify receiver.
    void postTime(qint64 ms) { PostMessage(notify, WM_USER, 8, LPARAM(DWORD(ms & 0xFFFFFFFF))); }
    void postEnded() { PostMessage(notify, WM_USER, 7, 0); }

    void BindVideo(QWidget*, QWidget*) override { calls << "BindVideo"; }
    void SetNotifyWindow(QObject* receiver) override { notify = receiver; }
    BOOL Open(const QString& front, const QString& rear) override
    {
        calls << QString("Open(%1,%2)").arg(front, rear);
        hasFront = !front.isEmpty();
        hasRear = !rear.isEmpty();
        return hasFront || hasRear;
    }
    BOOL Play() override
    {
        calls << "Play";
        state = 3;
        return IsOpen();
    }
    void Pause() override
    {
        calls << "Pause";
        // Pause from any state other than 3 leaves the state at 3, so Pause after Stop gives 3.
        state = state == 3 ? 4 : 3;
    }
    void PausePlayer(int channel) override
    {
        calls << QString("PausePlayer(%1)").arg(channel);
        // The player the time comes from stands for both; an ended or stopped one stays so.
        const bool timePlayer = channel == 1 ? hasFront : channel == 2 && hasRear && !hasFront;
        if (timePlayer && (state == 3 || state == 4))
            state = state == 3 ? 4 : 3;
    }
    BOOL Stop() override
    {
        calls << "Stop";
        state = 5;
        return IsOpen();
    }
    BOOL IsOpen() const override { return hasFront || hasRear; }
    BOOL HasChannel(int channel) const override
    {
        return channel == 1 ? hasFront : channel == 2 ? hasRear : FALSE;
    }
    BOOL GetLength(qint64& ms) override
    {
        // Reports 0 and failure while no channel is open.
        ms = IsOpen() ? length : 0;
        return IsOpen();
    }
    BOOL GetTime(qint64& ms) override
    {
        ms = IsOpen() ? time : 0;
        return IsOpen();
    }
    BOOL SeekTo(qint64 ms) override
    {
        calls << QString("SeekTo(%1)").arg(ms);
        // GetTime reports the new time afterwards; SeekBy, by contrast, leaves time unchanged.
        time = ms;
        return IsOpen();
    }
    BOOL SeekBy(int seconds) override
    {
        calls << QString("SeekBy(%1)").arg(seconds);
        return IsOpen();
    }
    BOOL SetVolume(int v) override
    {
        calls << QString("SetVolume(%1)").arg(v);
        volume = v;
        return IsOpen();
    }
    BOOL SetRate(float r) override
    {
        calls << QString("SetRate(%1)").arg(double(r));
        rate = r;
        // The rate is stored either way, but success needs both channels open.
        return hasFront && hasRear;
    }
    BOOL SetContrast(double v) override
    {
        calls << QString("SetContrast(%1)").arg(v);
        return IsOpen();
    }
    BOOL SetBrightness(double v) override
    {
        calls << QString("SetBrightness(%1)").arg(v);
        return IsOpen();
    }
    BOOL Magnify(int mode) override
    {
        calls << QString("Magnify(%1)").arg(mode);
        return IsOpen();
    }
    void SetZoomRegion(int channel, const QRect& r) override
    {
        calls << QString("SetZoomRegion(%1,%2,%3,%4,%5)")
                     .arg(channel)
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    void GetVideoSize(SIZE& front, SIZE& rear) override
    {
        // A channel that is not open reports a zero size.
        front = hasFront ? frontSize : SIZE{};
        rear = hasRear ? rearSize : SIZE{};
    }
    BOOL TakeSnapshots(const QString& f, const QString& r) override
    {
        calls << QString("TakeSnapshots(%1,%2)").arg(f, r);
        return IsOpen();
    }
    BOOL TakeSnapshot(const QString& path, int channel) override
    {
        calls << QString("TakeSnapshot(%1,%2)").arg(path).arg(channel);
        // Success depends on the requested channel being open.
        return HasChannel(channel);
    }
    void PauseStillPlaying(int& frontState, int& rearState) override
    {
        calls << "PauseStillPlaying";
        // Only a playing state is paused. Each open channel then receives the same state, and the
        // output for a closed channel is left untouched.
        if (state == 3)
            state = 4;
        if (hasFront)
            frontState = state;
        if (hasRear)
            rearState = state;
    }
    void ShowPausedPicture() override { calls << "ShowPausedPicture"; }
    // The channel argument is ignored, so both channels share one state.
    int GetMediaState(int) override { return state; }
    void RotateOn(int value) override { calls << QString("RotateOn(%1)").arg(value); }
    void RotateOff() override { calls << "RotateOff"; }
    void Release() override { calls << "Release"; }
};

}  // namespace kcvtest
