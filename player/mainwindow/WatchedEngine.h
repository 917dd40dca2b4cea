#pragma once
// The media engine as the main window and its dialogs reach it: every call goes on to the engine, and
// each call that can change the picture the panes show (a play, a pause, a seek, an open or stop, an
// adjustment, a rotation, a zoom) is announced once to the one listener, the panes (PlayPanes.h),
// which decide whether a paused picture they keep over boxes is still the engine's. A command thus
// never has to remember the kept picture. What the engine cannot be asked (the adjustment, rotation
// and zoom in force, and a count of the calls that let the picture move on) is recorded here as it
// passes, so that a kept picture carries the state it was taken in.

#include "player/engine/MediaEngine.h"

#include <functional>

// What decides the picture a paused engine shows: the recording and its moment, the adjustment, the
// rotation and the zoom. Two states that compare equal show the same picture.
struct PictureState {
    // Counts the opens, stops, plays, pauses and frame steps: each may move the picture on.
    int runs = 0;
    // The engine's time (-1 when it gives none) and the last seek asked of it.
    qint64 timeMs = -1;
    qint64 seekMs = -1;
    double brightness = 1.0;
    double contrast = 1.0;
    // The flip or turn in force (RotateOn's value), -1 none.
    int rotation = -1;
    int magnify = 0;
    QRect zoomFront;
    QRect zoomRear;

    bool operator==(const PictureState&) const = default;
};

class WatchedEngine : public IMediaEngine {
public:
    // changed: called after each call that can change the picture.
    WatchedEngine(IMediaEngine& engine, std::function<void()> changed)
        : m_engine(engine), m_changed(std::move(changed))
    {
    }

    // The state the engine's picture is in now.
    PictureState State();
    // Counts the calls that move the engine's moment or the pace it moves at (an open, stop, play,
    // pause, seek, rate, flip or turn): a time the engine told before the count last changed is not
    // the moment's any more.
    int TimeMoves() const { return m_timeMoves; }

    void BindVideo(QWidget* front, QWidget* rear) override { m_engine.BindVideo(front, rear); }
    void SetNotifyWindow(QObject* receiver) override { m_engine.SetNotifyWindow(receiver); }
    BOOL Open(const QString& frontPath, const QString& rearPath) override;
    BOOL Play() override;
    void Pause() override;
    void PausePlayer(int channel) override;
    BOOL Stop() override;
    BOOL IsOpen() const override { return m_engine.IsOpen(); }
    BOOL HasChannel(int channel) const override { return m_engine.HasChannel(channel); }
    BOOL GetLength(qint64& ms) override { return m_engine.GetLength(ms); }
    BOOL GetTime(qint64& ms) override { return m_engine.GetTime(ms); }
    BOOL SeekTo(qint64 ms) override;
    BOOL SeekBy(int seconds) override;
    BOOL SetVolume(int volume) override { return m_engine.SetVolume(volume); }
    BOOL SetRate(float rate) override;
    BOOL SetContrast(double value) override;
    BOOL SetBrightness(double value) override;
    BOOL Magnify(int mode) override;
    void SetZoomRegion(int channel, const QRect& region) override;
    void GetVideoSize(SIZE& front, SIZE& rear) override { m_engine.GetVideoSize(front, rear); }
    BOOL TakeSnapshots(const QString& frontPath, const QString& rearPath) override
    {
        return m_engine.TakeSnapshots(frontPath, rearPath);
    }
    BOOL TakeSnapshot(const QString& path, int channel) override
    {
        return m_engine.TakeSnapshot(path, channel);
    }
    void PauseStillPlaying(int& frontState, int& rearState) override;
    // The same moment drawn again: nothing of the picture's state changes.
    void ShowPausedPicture() override { m_engine.ShowPausedPicture(); }
    int GetMediaState(int channel) override { return m_engine.GetMediaState(channel); }
    void RotateOn(int value) override;
    void RotateOff() override;
    void Release() override;

private:
    // The picture may have moved on: counted, then announced.
    void moved();
    void announce();

    IMediaEngine& m_engine;
    std::function<void()> m_changed;
    PictureState m_state;
    int m_timeMoves = 0;
};
