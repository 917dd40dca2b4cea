#pragma once
// The operations the main window and the tools ask of the media engine for the two players of one
// moment (front and rear). CVlcControl drives the real engine; tests use a recording fake.

#include "platform/WinTypes.h"

#include <QtCore/QRect>
#include <QtCore/QString>

class QObject;
class QWidget;

class IMediaEngine {
public:
    virtual ~IMediaEngine() = default;

    // Where the pictures go and who hears about time and end of media.
    virtual void BindVideo(QWidget* front, QWidget* rear) = 0;
    virtual void SetNotifyWindow(QObject* receiver) = 0;

    virtual BOOL Open(const QString& frontPath, const QString& rearPath) = 0;
    virtual BOOL Play() = 0;
    virtual void Pause() = 0;
    // Pauses one player (1 front, 2 rear) when it has a file open; a toggle like Pause.
    virtual void PausePlayer(int channel) = 0;
    virtual BOOL Stop() = 0;
    virtual BOOL IsOpen() const = 0;
    virtual BOOL HasChannel(int channel) const = 0;
    virtual BOOL GetLength(qint64& ms) = 0;
    virtual BOOL GetTime(qint64& ms) = 0;
    virtual BOOL SeekTo(qint64 ms) = 0;
    virtual BOOL SeekBy(int seconds) = 0;
    virtual BOOL SetVolume(int volume) = 0;
    virtual BOOL SetRate(float rate) = 0;
    virtual BOOL SetContrast(double value) = 0;
    virtual BOOL SetBrightness(double value) = 0;
    virtual BOOL Magnify(int mode) = 0;
    // The part of the picture (in video pixels) that the zoom shows for one player (1 front, 2 rear).
    virtual void SetZoomRegion(int channel, const QRect& region) = 0;
    virtual void GetVideoSize(SIZE& front, SIZE& rear) = 0;
    virtual BOOL TakeSnapshots(const QString& frontPath, const QString& rearPath) = 0;
    virtual BOOL TakeSnapshot(const QString& path, int channel) = 0;
    virtual void PauseStillPlaying(int& frontState, int& rearState) = 0;
    // The players that stand paused draw the picture of their moment again, with the adjustment and
    // the zoom in force: what a box covered is filled, whatever the output drew last. Nothing while
    // playing.
    virtual void ShowPausedPicture() = 0;
    // The engine's state of one player (libvlc_state_t numbering: 3 playing, 4 paused, 5 stopped, 6 ended).
    virtual int GetMediaState(int channel) = 0;
    // Flip (0 vertical, 1 horizontal) or turn (90, 180, 270) both pictures; RotateOff shows them unturned.
    virtual void RotateOn(int value) = 0;
    virtual void RotateOff() = 0;
    // Stops and frees the players and the engine; safe to call more than once.
    virtual void Release() = 0;
};
