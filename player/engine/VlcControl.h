#pragma once
// The wrapper of the media engine: one engine instance and the front and rear players, driven
// together so that the two recordings of one moment play, pause, seek and change rate as one.

#include "player/engine/EngineFault.h"
#include "player/engine/MediaEngine.h"
#include "player/engine/RearFollower.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;
struct libvlc_event_manager_t;
struct libvlc_event_t;
class VlcLibrary;

class CVlcControl : public IMediaEngine {
public:
    // The engine options used on Linux.
    static QStringList DefaultOptions();

    // library: where the engine's functions come from; null for the program's own, loaded when the
    // first engine is made.
    explicit CVlcControl(const VlcLibrary* library = nullptr);
    ~CVlcControl() override;
    CVlcControl(const CVlcControl&) = delete;
    CVlcControl& operator=(const CVlcControl&) = delete;

    // Creates the engine and both players with these options (DefaultOptions() when empty).
    // FALSE when the engine cannot be created (Fault() says why); every later call then fails quietly.
    BOOL Create(const QStringList& options = {});
    // Why the first engine that could not be made failed; ENGINE_FAULT_NONE while none failed.
    const EngineFault& Fault() const { return m_fault; }

    void BindVideo(QWidget* front, QWidget* rear) override;
    void SetNotifyWindow(QObject* receiver) override;
    BOOL Open(const QString& frontPath, const QString& rearPath) override;
    BOOL Play() override;
    void Pause() override;
    void PausePlayer(int channel) override;
    BOOL Stop() override;
    BOOL IsOpen() const override;
    BOOL HasChannel(int channel) const override;
    BOOL GetLength(qint64& ms) override;
    BOOL GetTime(qint64& ms) override;
    BOOL SeekTo(qint64 ms) override;
    BOOL SeekBy(int seconds) override;
    BOOL SetVolume(int volume) override;
    BOOL SetRate(float rate) override;
    BOOL SetContrast(double value) override;
    BOOL SetBrightness(double value) override;
    BOOL Magnify(int mode) override;
    void SetZoomRegion(int channel, const QRect& region) override;
    void GetVideoSize(SIZE& front, SIZE& rear) override;
    BOOL TakeSnapshots(const QString& frontPath, const QString& rearPath) override;
    BOOL TakeSnapshot(const QString& path, int channel) override;
    void PauseStillPlaying(int& frontState, int& rearState) override;
    void ShowPausedPicture() override;
    int GetMediaState(int channel) override;
    void RotateOn(int value) override;
    void RotateOff() override;
    void Release() override;

    // The engine's callbacks; they run on the engine's threads. OnNoAudioOutput: the engine could open
    // no sound output (no sound device or server, as on build machines and in containers).
    static void OnEvent(const libvlc_event_t* event, void* self);
    // The rear player's time, while a front plays beside it (RearFollower.h).
    static void OnRearEvent(const libvlc_event_t* event, void* self);
    static void OnNoAudioOutput(void* self);
    // A message of the engine's log that may tell of its adjustment filter going into a video output
    // or out: the type name and id of the object that wrote it, and its text.
    static void OnFilterMessage(void* self, const char* objectType, std::uintptr_t objectId,
                                const char* text);
    // The library the engine was made from (null before the first Create); the callbacks call it.
    const VlcLibrary* Library() const { return m_vlc; }

    // Whether the picture shows the adjustment set (SetContrast, SetBrightness): the engine's log told
    // of its filter in as many video outputs, each counted once, as the players that show the
    // recording have. True while none is set.
    bool AdjustmentShown() const;

    // The rotation in force (-1 none), as RotateOn took it.
    int Rotation() const { return m_nRotation; }
    float Rate() const { return m_fRate; }

private:
    class VoutWatcher;
    class SoundSwitch;

    // The engine and both players from m_options, with the picture filters: the adjustment, and the
    // flip or turn in force.
    BOOL createEngine();
    void reportNoEngine(EngineFaultKind kind, const QString& part, const QByteArray& reason);
    void recreate();
    void destroyEngine();
    void bindPlayer(libvlc_media_player_t* player, QWidget* pane);
    void attachEvents();
    void detachEvents();
    // Gives the rear player the rate that keeps it on the front's moment; the follow ends once
    // either stands still.
    void followRear();
    // The players start, or go to another moment: a redraw still due and the rear's last distance
    // from the front are of before, and the time the move was asked is kept (m_lastMove).
    void playersMoved();
    // Both players sent to ms.
    void sendPlayersTo(qint64 ms);
    // The players that show the recording.
    std::vector<libvlc_media_player_t*> showingPlayers() const;
    // The adjustment's values to both players and their outputs.
    void applyAdjustments();
    BOOL setAdjustment(float& stored, double value);
    void applyZoom(libvlc_media_player_t* player, int channel);
    libvlc_media_player_t* timePlayer() const;
    BOOL setMedia(libvlc_media_player_t* player, libvlc_media_t*& media, const QString& path);

    const VlcLibrary* m_vlc = nullptr;
    libvlc_instance_t* m_pInstance = nullptr;
    libvlc_media_player_t* m_pFrontPlayer = nullptr;
    libvlc_media_player_t* m_pRearPlayer = nullptr;
    libvlc_media_t* m_pFrontMedia = nullptr;
    libvlc_media_t* m_pRearMedia = nullptr;
    libvlc_event_manager_t* m_pFrontEvents = nullptr;
    libvlc_event_manager_t* m_pRearEvents = nullptr;
    libvlc_event_manager_t* m_pAttachedEvents = nullptr;
    libvlc_event_manager_t* m_pRearTimeEvents = nullptr;
    BOOL m_bHasFront = FALSE;
    BOOL m_bHasRear = FALSE;
    QPointer<QWidget> m_hFrontVideo;
    QPointer<QWidget> m_hRearVideo;
    QPointer<QObject> m_hNotifyWnd;
    float m_fContrast = 1.0f;
    float m_fBrightness = 1.0f;
    bool m_bAdjusted = false;
    float m_fRate = 1.0f;
    // The rate the rear player was given last: m_fRate, or a little off it while it follows the front.
    float m_fRearRate = 1.0f;
    RearFollower m_follower;
    int m_nVolume = -1;
    int m_nFrontPlayResult = -1;
    int m_nRearPlayResult = -1;
    bool m_bMagnify = false;
    QRect m_zoomRegion[2];
    int m_nRotation = -1;
    QStringList m_options;
    // The moment a flip or turn of a paused recording kept, told as the time until the players play
    // (-1 none); and whether the players' recordings start at a kept moment.
    qint64 m_nKeptTime = -1;
    bool m_bStartsAtKeptTime = false;
    QString m_frontPath;
    QString m_rearPath;
    // Since when the players last moved (a play, a pause, a seek): a paused picture is drawn again a
    // moment after.
    QElapsedTimer m_lastMove;
    EngineFault m_fault;
    std::unique_ptr<VoutWatcher> m_voutWatcher;
    std::unique_ptr<SoundSwitch> m_soundSwitch;  // no sound output: the players play silently
};
