#include "player/engine/VlcControl.h"

#include "platform/ui/WinMessage.h"
#include "player/engine/AdjustFilterOutputs.h"
#include "player/engine/VlcLibrary.h"
#include "skin/SkinCodes.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <vlc/vlc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

// The engine's own messages: each of its errors is shown once (without a sound device it repeats the
// same ones for every recording), its notices and traces only when the category's debug output is on.
Q_LOGGING_CATEGORY(lcEngine, "kcv.engine", QtInfoMsg)

namespace {

// True the first time a text is seen (every time once many were seen); the engine's threads call it.
bool firstTimeSeen(const QByteArray& text)
{
    static std::mutex mutex;
    static QSet<QByteArray> seen;
    const std::lock_guard<std::mutex> lock(mutex);
    if (seen.contains(text))
        return false;
    if (seen.size() < 256)
        seen.insert(text);
    return true;
}

// The decoder's words when neither sound output (PulseAudio, ALSA) can be opened. It then tries again
// for every block of sound, and the sound library prints its failure to stderr each time.
constexpr char kNoAudioOutput[] = "failed to create audio output";

void logEngineMessage(void* data, int level, const libvlc_log_t* context, const char* format, va_list args)
{
    auto* control = static_cast<CVlcControl*>(data);
    const bool error = level >= LIBVLC_ERROR;
    if (error && std::strstr(format, kNoAudioOutput))
        CVlcControl::OnNoAudioOutput(control);
    const bool tells = AdjustFilterOutputs::mayTell(format);
    const bool shown = error ? lcEngine().isWarningEnabled() : lcEngine().isDebugEnabled();
    if (!tells && !shown)
        return;
    // The message is formatted once, for the filter watch and the program's log alike.
    char text[1024];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (tells) {
        const char* type = nullptr;
        std::uintptr_t id = 0;
        control->Library()->libvlc_log_get_object(context, &type, nullptr, &id);
        CVlcControl::OnFilterMessage(control, type, id, text);
    }
    if (!shown)
        return;
    const char* module = nullptr;
    const char* file = nullptr;
    unsigned line = 0;
    control->Library()->libvlc_log_get_context(context, &module, &file, &line);
    if (error) {
        const QByteArray message = QByteArray(module ? module : "") + ": " + text;
        if (firstTimeSeen(message))
            qCWarning(lcEngine, "%s", message.constData());
    } else {
        qCDebug(lcEngine, "%s: %s", module ? module : "", text);
    }
}

constexpr int kFront = 1;
constexpr int kRear = 2;

// How long a flip or turn of a paused recording waits for the new players to stand paused.
constexpr int kPausedStartWaitMs = 5000;

// How long after the players last moved (a pause, a seek) a paused picture is drawn again at the
// soonest.
constexpr qint64 kMoveSettleMs = 1000;

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void pumpMessages()
{
    QCoreApplication::processEvents();
}

void waitMs(int ms)
{
    QThread::msleep(ms);
}

QByteArray transformType(int value)
{
    switch (value) {
        case 0:
            return "vflip";
        case 1:
            return "hflip";
        case 90:
            return "90";
        case 180:
            return "180";
        case 270:
            return "270";
        default:
            return {};
    }
}

// The plugins every recording needs (the containers, the decoder): the engine's base plugins. A
// folder without them is what a missing plugin package leaves.
bool hasPlayingPlugins(const QString& folder)
{
    for (const char* plugin :
         {"demux/libavi_plugin.so", "demux/libmp4_plugin.so", "codec/libavcodec_plugin.so"}) {
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(plugin)))
            return false;
    }
    return true;
}

}  // namespace

// A decoder that cannot open a sound output tries again for every block of sound, and the sound
// library prints each failure to stderr, hundreds of lines a second. At the first failure both
// players take the silent output, at once on the engine's thread: the window is busy starting
// playback then and would see the news late. The players are dropped here before they are freed.
class CVlcControl::SoundSwitch {
public:
    void SetPlayers(const VlcLibrary* vlc, libvlc_media_player_t* front, libvlc_media_player_t* rear)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_vlc = vlc;
        m_players = {front, rear};
    }
    // True the first time, when the players were switched.
    bool SwitchToSilence()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_silent)
            return false;
        m_silent = true;
        for (libvlc_media_player_t* player : m_players) {
            if (player)
                m_vlc->libvlc_audio_output_set(player, "adummy");
        }
        return true;
    }
    bool IsSilent()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_silent;
    }

private:
    std::mutex m_mutex;
    const VlcLibrary* m_vlc = nullptr;
    std::array<libvlc_media_player_t*, 2> m_players{};
    bool m_silent = false;
};

// Carries the engine's news to the UI thread: a video output appeared, and the zoom is set again (the
// engine applies it only to an existing output); an output took the adjustment filter in, and its
// values are given again; or the players went silent for want of a sound output, which the user is
// told once.
class CVlcControl::VoutWatcher : public QObject {
public:
    explicit VoutWatcher(CVlcControl* owner) : m_owner(owner) {}

    static QEvent::Type voutType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    static QEvent::Type filterType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    static QEvent::Type noSoundType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    std::atomic<QObject*> m_notify{nullptr};
    // The outputs that hold the adjustment filter, as the engine's log tells; written on the engine's
    // threads.
    AdjustFilterOutputs m_filters;

    void StopWatching()
    {
        m_settle.stop();
        m_redraw.stop();
        m_follow.stop();
    }

    // While both players play, the rear is kept on the front's moment (followRear) four times a
    // second.
    void FollowRear(bool on)
    {
        if (!on)
            m_follow.stop();
        else if (!m_follow.isActive())
            m_follow.start(250, this);
    }

    // The paused picture is drawn again after ms (ShowPausedPicture); a later call moves it.
    void RedrawAfter(int ms) { m_redraw.start(std::max(ms, 1), this); }
    // The players moved on (a seek, a play, another recording): no redraw of before is due.
    void CancelRedraw() { m_redraw.stop(); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == noSoundType()) {
            qWarning("No sound output could be opened: recordings play without sound.");
            return true;
        }
        if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() == m_redraw.timerId()) {
            m_redraw.stop();
            m_owner->ShowPausedPicture();
            return true;
        }
        if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() == m_follow.timerId()) {
            m_owner->followRear();
            return true;
        }
        if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() == m_settle.timerId()) {
            m_settle.stop();
            m_owner->applyAdjustments();
            return true;
        }
        if (e->type() == filterType()) {
            m_owner->applyAdjustments();
            settleAdjustments();
            return true;
        }
        if (e->type() != voutType())
            return QObject::event(e);
        if (m_owner->m_bHasFront && m_owner->m_pFrontPlayer)
            m_owner->applyZoom(m_owner->m_pFrontPlayer, kFront);
        if (m_owner->m_bHasRear && m_owner->m_pRearPlayer)
            m_owner->applyZoom(m_owner->m_pRearPlayer, kRear);
        m_owner->applyAdjustments();
        settleAdjustments();
        return true;
    }

private:
    // An output links its filter to the values only after it wrote that it took the filter in: the
    // values are given once more a while later, which changes nothing an output already shows.
    static constexpr int kSettleMs = 500;

    void settleAdjustments() { m_settle.start(kSettleMs, this); }

    CVlcControl* m_owner;
    QBasicTimer m_settle;
    QBasicTimer m_redraw;
    QBasicTimer m_follow;
};

QStringList CVlcControl::DefaultOptions()
{
    return {QStringLiteral("--no-video-title-show"), QStringLiteral("--file-caching=3000"),
            QStringLiteral("--postproc-q=0"),
            // A picture taken leaves the panes as they were: no thumbnail of it and no path of the
            // scratch file it went to drawn over the video.
            QStringLiteral("--no-snapshot-preview"), QStringLiteral("--no-osd")};
}

CVlcControl::CVlcControl(const VlcLibrary* library)
    : m_vlc(library),
      m_voutWatcher(std::make_unique<VoutWatcher>(this)),
      m_soundSwitch(std::make_unique<SoundSwitch>())
{
}

CVlcControl::~CVlcControl()
{
    Release();
}

BOOL CVlcControl::Create(const QStringList& options)
{
    m_options = options.isEmpty() ? DefaultOptions() : options;
    m_nRotation = -1;
    return createEngine();
}

BOOL CVlcControl::createEngine()
{
    destroyEngine();
    // The library is loaded by the first engine, not at the program's start.
    if (!m_vlc)
        m_vlc = &VlcLibrary::shared();
    if (!m_vlc->isLoaded()) {
        const QString library = QString::fromLocal8Bit(m_vlc->fileName());
        if (m_vlc->missingFunction().isEmpty())
            reportNoEngine(ENGINE_FAULT_LIBRARY, library, m_vlc->error());
        else
            reportNoEngine(ENGINE_FAULT_FUNCTIONS, library, m_vlc->error());
        return FALSE;
    }
    std::vector<QByteArray> bytes;
    for (const QString& o : m_options)
        bytes.push_back(o.toUtf8());
    // Every output takes the picture adjustment into its chain when it is made, and keeps it: the
    // picture shows the values from its first frame, paused or playing, and a change of them is a
    // change of values only. An output's chain changed under a paused picture could lose that
    // picture (a black pane until Play), and one changed while the output was starting could name
    // the filter without holding it. The engine takes its filters only when it is created, so a
    // flip or turn makes it anew.
    const QByteArray transform = transformType(m_nRotation);
    bytes.push_back(transform.isEmpty() ? QByteArrayLiteral("--video-filter=adjust")
                                        : QByteArrayLiteral("--video-filter=adjust:transform"));
    if (!transform.isEmpty())
        bytes.push_back("--transform-type=" + transform);
    // An engine made again (a rotation) keeps the silence its predecessor found.
    if (m_soundSwitch->IsSilent())
        bytes.push_back(QByteArrayLiteral("--aout=adummy"));
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    m_pInstance = m_vlc->libvlc_new(int(argv.size()), argv.data());
    if (!m_pInstance) {
        const char* reason = m_vlc->libvlc_errmsg();
        // Without its plugins the engine refuses to start and says nothing: the folder says it.
        const QString plugins = m_vlc->pluginFolder();
        if (!plugins.isEmpty() && !hasPlayingPlugins(plugins))
            reportNoEngine(ENGINE_FAULT_PLUGINS, plugins, reason);
        else
            reportNoEngine(ENGINE_FAULT_START, QString(), reason);
        return FALSE;
    }
    m_vlc->libvlc_log_set(m_pInstance, &logEngineMessage, this);
    m_pFrontPlayer = m_vlc->libvlc_media_player_new(m_pInstance);
    m_pRearPlayer = m_vlc->libvlc_media_player_new(m_pInstance);
    if (!m_pFrontPlayer || !m_pRearPlayer) {
        const char* reason = m_vlc->libvlc_errmsg();
        reportNoEngine(ENGINE_FAULT_START, QString(), reason);
        destroyEngine();
        return FALSE;
    }
    m_soundSwitch->SetPlayers(m_vlc, m_pFrontPlayer, m_pRearPlayer);
    // An engine made again keeps the values set on the one before.
    applyAdjustments();
    m_pFrontEvents = m_vlc->libvlc_media_player_event_manager(m_pFrontPlayer);
    m_pRearEvents = m_vlc->libvlc_media_player_event_manager(m_pRearPlayer);
    m_vlc->libvlc_event_attach(m_pFrontEvents, libvlc_MediaPlayerVout, &CVlcControl::OnEvent, this);
    m_vlc->libvlc_event_attach(m_pRearEvents, libvlc_MediaPlayerVout, &CVlcControl::OnEvent, this);
    bindPlayer(m_pFrontPlayer, m_hFrontVideo);
    bindPlayer(m_pRearPlayer, m_hRearVideo);
    return TRUE;
}

void CVlcControl::reportNoEngine(EngineFaultKind kind, const QString& part, const QByteArray& reason)
{
    if (m_fault.kind != ENGINE_FAULT_NONE)
        return;
    m_fault.kind = kind;
    m_fault.part = part;
    m_fault.detail = QString::fromLocal8Bit(reason);
    // The window tells the user; the words go to the log as well, for a report.
    QString text = engineFaultText(m_fault).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!m_fault.detail.isEmpty() && !text.contains(m_fault.detail))
        text += QStringLiteral(" (") + m_fault.detail + QLatin1Char(')');
    qWarning("The media engine could not be started: %s", qUtf8Printable(text));
}

void CVlcControl::destroyEngine()
{
    m_soundSwitch->SetPlayers(nullptr, nullptr, nullptr);
    detachEvents();
    for (libvlc_media_player_t** player : {&m_pFrontPlayer, &m_pRearPlayer}) {
        if (*player) {
            m_vlc->libvlc_media_player_stop(*player);
            m_vlc->libvlc_media_player_release(*player);
            *player = nullptr;
        }
    }
    for (libvlc_media_t** media : {&m_pFrontMedia, &m_pRearMedia}) {
        if (*media) {
            m_vlc->libvlc_media_release(*media);
            *media = nullptr;
        }
    }
    m_pFrontEvents = m_pRearEvents = nullptr;
    if (m_pInstance) {
        m_vlc->libvlc_release(m_pInstance);
        m_pInstance = nullptr;
    }
    m_bHasFront = m_bHasRear = FALSE;
    m_nKeptTime = -1;
    m_bStartsAtKeptTime = false;
    // No output is left to hold a filter; the next engine's are counted afresh.
    m_voutWatcher->StopWatching();
    m_voutWatcher->m_filters.clear();
}

void CVlcControl::Release()
{
    destroyEngine();
}

void CVlcControl::bindPlayer(libvlc_media_player_t* player, QWidget* pane)
{
    if (!player || !pane)
        return;
    // Other platforms (offscreen, Wayland) have no window the engine can draw into; it then picks an
    // output of its own, so binding is left out there.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_vlc->libvlc_media_player_set_xwindow(player, uint32_t(pane->winId()));
    m_vlc->libvlc_video_set_mouse_input(player, 0);
    m_vlc->libvlc_video_set_key_input(player, 0);
}

void CVlcControl::BindVideo(QWidget* front, QWidget* rear)
{
    m_hFrontVideo = front;
    m_hRearVideo = rear;
    bindPlayer(m_pFrontPlayer, front);
    bindPlayer(m_pRearPlayer, rear);
}

void CVlcControl::SetNotifyWindow(QObject* receiver)
{
    m_hNotifyWnd = receiver;
    m_voutWatcher->m_notify = receiver;
}

BOOL CVlcControl::setMedia(libvlc_media_player_t* player, libvlc_media_t*& media, const QString& path)
{
    libvlc_media_t* fresh = m_vlc->libvlc_media_new_path(m_pInstance, QFile::encodeName(path).constData());
    if (!fresh)
        return FALSE;
    m_vlc->libvlc_media_player_set_media(player, fresh);
    if (media)
        m_vlc->libvlc_media_release(media);
    media = fresh;
    return TRUE;
}

BOOL CVlcControl::Open(const QString& frontPath, const QString& rearPath)
{
    if (!m_pInstance) {
        m_bHasFront = m_bHasRear = FALSE;
        return FALSE;
    }
    m_bHasFront = !frontPath.isEmpty() && QFileInfo::exists(frontPath);
    m_bHasRear = !rearPath.isEmpty() && QFileInfo::exists(rearPath);
    m_nKeptTime = -1;
    m_bStartsAtKeptTime = false;
    m_voutWatcher->CancelRedraw();
    if (m_bHasFront) {
        setMedia(m_pFrontPlayer, m_pFrontMedia, frontPath);
        m_frontPath = frontPath;
    }
    if (m_bHasRear) {
        setMedia(m_pRearPlayer, m_pRearMedia, rearPath);
        m_rearPath = rearPath;
    }
    // One attachment at a time: a second Open without a Stop must not double the messages.
    detachEvents();
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    attachEvents();
    return TRUE;
}

void CVlcControl::attachEvents()
{
    m_pAttachedEvents = m_bHasFront ? m_pFrontEvents : m_pRearEvents;
    if (!m_pAttachedEvents)
        return;
    m_vlc->libvlc_event_attach(m_pAttachedEvents, libvlc_MediaPlayerEndReached, &CVlcControl::OnEvent, this);
    m_vlc->libvlc_event_attach(m_pAttachedEvents, libvlc_MediaPlayerTimeChanged, &CVlcControl::OnEvent, this);
    m_follower.forget();
    if (m_bHasFront && m_bHasRear && m_pRearEvents) {
        m_pRearTimeEvents = m_pRearEvents;
        m_vlc->libvlc_event_attach(m_pRearTimeEvents, libvlc_MediaPlayerTimeChanged,
                                   &CVlcControl::OnRearEvent, this);
    }
}

void CVlcControl::detachEvents()
{
    if (m_pRearTimeEvents) {
        m_vlc->libvlc_event_detach(m_pRearTimeEvents, libvlc_MediaPlayerTimeChanged,
                                   &CVlcControl::OnRearEvent, this);
        m_pRearTimeEvents = nullptr;
    }
    // A rear that was following the front plays at the rate again.
    m_voutWatcher->FollowRear(false);
    if (m_pRearPlayer && m_fRearRate != m_fRate &&
        m_vlc->libvlc_media_player_set_rate(m_pRearPlayer, m_fRate) == 0)
        m_fRearRate = m_fRate;
    if (!m_pAttachedEvents)
        return;
    m_vlc->libvlc_event_detach(m_pAttachedEvents, libvlc_MediaPlayerEndReached, &CVlcControl::OnEvent, this);
    m_vlc->libvlc_event_detach(m_pAttachedEvents, libvlc_MediaPlayerTimeChanged, &CVlcControl::OnEvent, this);
    m_pAttachedEvents = nullptr;
}

void CVlcControl::OnEvent(const libvlc_event_t* event, void* self)
{
    auto* control = static_cast<CVlcControl*>(self);
    QObject* receiver = control->m_voutWatcher->m_notify.load();
    switch (event->type) {
        case libvlc_MediaPlayerEndReached:
            PostMessage(receiver, WM_USER, SN_MEDIA_ENDED, 0);
            break;
        case libvlc_MediaPlayerTimeChanged:
            control->m_follower.told(RearFollower::kFront, event->u.media_player_time_changed.new_time,
                                     steadyNowMs());
            // The time comes with the event: asking the engine from its own thread can deadlock a stop.
            PostMessage(receiver, WM_USER, SN_MEDIA_TIME,
                        LPARAM(DWORD(event->u.media_player_time_changed.new_time & 0xFFFFFFFF)));
            break;
        case libvlc_MediaPlayerVout:
            QCoreApplication::postEvent(control->m_voutWatcher.get(), new QEvent(VoutWatcher::voutType()));
            break;
        default:
            break;
    }
}

void CVlcControl::OnRearEvent(const libvlc_event_t* event, void* self)
{
    if (event->type == libvlc_MediaPlayerTimeChanged)
        static_cast<CVlcControl*>(self)->m_follower.told(
            RearFollower::kRear, event->u.media_player_time_changed.new_time, steadyNowMs());
}

void CVlcControl::followRear()
{
    const bool both = m_bHasFront && m_bHasRear && m_pFrontPlayer && m_pRearPlayer;
    const int front = both ? m_vlc->libvlc_media_player_get_state(m_pFrontPlayer) : libvlc_NothingSpecial;
    const int rear = both ? m_vlc->libvlc_media_player_get_state(m_pRearPlayer) : libvlc_NothingSpecial;
    const bool playing = front == libvlc_Playing && rear == libvlc_Playing;
    const auto goingOn = [](int state) {
        return state == libvlc_Opening || state == libvlc_Buffering || state == libvlc_Playing;
    };
    float rate = m_fRate;
    // Just played or sent elsewhere, the players still tell times of before for a while.
    if (playing && !(m_lastMove.isValid() && m_lastMove.elapsed() < kMoveSettleMs))
        rate = float(m_follower.rearRate(steadyNowMs(), m_fRate));
    if (both && rate != m_fRearRate && m_vlc->libvlc_media_player_set_rate(m_pRearPlayer, rate) == 0)
        m_fRearRate = rate;
    // Still opening, the players play soon; paused, stopped or ended, the next play starts again.
    if (!goingOn(front) || !goingOn(rear))
        m_voutWatcher->FollowRear(false);
}

void CVlcControl::OnFilterMessage(void* self, const char* objectType, std::uintptr_t objectId,
                                  const char* text)
{
    auto* control = static_cast<CVlcControl*>(self);
    if (control->m_voutWatcher->m_filters.take(objectType, objectId, text))
        QCoreApplication::postEvent(control->m_voutWatcher.get(), new QEvent(VoutWatcher::filterType()));
}

void CVlcControl::OnNoAudioOutput(void* self)
{
    auto* control = static_cast<CVlcControl*>(self);
    if (control->m_soundSwitch->SwitchToSilence())
        QCoreApplication::postEvent(control->m_voutWatcher.get(), new QEvent(VoutWatcher::noSoundType()));
}

BOOL CVlcControl::Play()
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    playersMoved();
    if (m_bStartsAtKeptTime) {
        // The recordings of a flip or turn start at the kept moment, paused when it was: played again
        // from the start (after their end or a stop) they start as any recording does.
        const int state = GetMediaState(m_bHasFront ? kFront : kRear);
        if (state != libvlc_Playing && state != libvlc_Paused && state != libvlc_Opening &&
            state != libvlc_Buffering) {
            m_bStartsAtKeptTime = false;
            if (m_bHasFront)
                setMedia(m_pFrontPlayer, m_pFrontMedia, m_frontPath);
            if (m_bHasRear)
                setMedia(m_pRearPlayer, m_pRearMedia, m_rearPath);
        }
    }
    m_nFrontPlayResult = m_nRearPlayResult = -1;
    if (m_bHasFront)
        m_nFrontPlayResult = m_vlc->libvlc_media_player_play(m_pFrontPlayer);
    if (m_bHasRear)
        m_nRearPlayResult = m_vlc->libvlc_media_player_play(m_pRearPlayer);
    if (m_nFrontPlayResult != -1 && m_nRearPlayResult != -1)
        m_voutWatcher->FollowRear(true);
    if (m_nFrontPlayResult != -1 || m_nRearPlayResult != -1)
        return TRUE;
    Stop();
    return FALSE;
}

void CVlcControl::Pause()
{
    // A playing recording stands paused on the picture of the moment the time label names: an output
    // may have shown an earlier picture last (every later one came too late), so the paused players
    // draw their moment again, a moment after the pause (ShowPausedPicture).
    libvlc_media_player_t* player = timePlayer();
    const bool playing = player && m_vlc->libvlc_media_player_get_state(player) == libvlc_Playing;
    m_lastMove.start();
    if (m_bHasFront)
        m_vlc->libvlc_media_player_pause(m_pFrontPlayer);
    if (m_bHasRear)
        m_vlc->libvlc_media_player_pause(m_pRearPlayer);
    if (playing)
        m_voutWatcher->RedrawAfter(int(kMoveSettleMs));
}

void CVlcControl::PausePlayer(int channel)
{
    m_lastMove.start();
    if (channel == kFront && m_bHasFront)
        m_vlc->libvlc_media_player_pause(m_pFrontPlayer);
    else if (channel == kRear && m_bHasRear)
        m_vlc->libvlc_media_player_pause(m_pRearPlayer);
}

BOOL CVlcControl::Stop()
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    m_nKeptTime = -1;
    m_voutWatcher->CancelRedraw();
    detachEvents();
    if (m_bHasFront)
        m_vlc->libvlc_media_player_stop(m_pFrontPlayer);
    pumpMessages();
    if (m_bHasRear) {
        if (m_bHasFront)
            waitMs(100);
        m_vlc->libvlc_media_player_stop(m_pRearPlayer);
    }
    return TRUE;
}

BOOL CVlcControl::IsOpen() const
{
    return m_bHasFront || m_bHasRear;
}

BOOL CVlcControl::HasChannel(int channel) const
{
    return channel == kFront ? m_bHasFront : channel == kRear ? m_bHasRear : FALSE;
}

libvlc_media_player_t* CVlcControl::timePlayer() const
{
    if (m_bHasFront)
        return m_pFrontPlayer;
    if (m_bHasRear)
        return m_pRearPlayer;
    return nullptr;
}

BOOL CVlcControl::GetLength(qint64& ms)
{
    libvlc_media_player_t* player = timePlayer();
    if (!player) {
        ms = 0;
        return FALSE;
    }
    ms = m_vlc->libvlc_media_player_get_length(player);
    return ms != -1;
}

BOOL CVlcControl::GetTime(qint64& ms)
{
    libvlc_media_player_t* player = timePlayer();
    if (!player) {
        ms = 0;
        return FALSE;
    }
    ms = m_vlc->libvlc_media_player_get_time(player);
    // Started paused at a kept moment, the players tell 0, or the time of the frame the start found,
    // until they play and a while after: the moment is the kept one, to the millisecond, so the label
    // and the values stay as they were.
    if (m_nKeptTime >= 0) {
        if (ms <= 0 || m_vlc->libvlc_media_player_get_state(player) != libvlc_Playing)
            ms = m_nKeptTime;
        else
            m_nKeptTime = -1;
    }
    return ms != -1;
}

BOOL CVlcControl::SeekTo(qint64 ms)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    qint64 length = 0;
    // An unknown length (-1, or 0 before the engine knows it) is no bound.
    if (GetLength(length) && length > 0 && ms > length)
        ms = length - 1;
    sendPlayersTo(ms);
    return TRUE;
}

BOOL CVlcControl::SeekBy(int seconds)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    qint64 now = 0;
    GetTime(now);
    qint64 target = now + qint64(seconds) * 1000;
    qint64 length = 0;
    if (GetLength(length) && length > 0 && target > length)
        target = length;
    if (target < 0)
        target = 0;
    sendPlayersTo(target);
    return TRUE;
}

void CVlcControl::playersMoved()
{
    m_lastMove.start();
    m_voutWatcher->CancelRedraw();
    m_follower.forget();
}

void CVlcControl::sendPlayersTo(qint64 ms)
{
    m_nKeptTime = -1;
    playersMoved();
    if (m_bHasFront)
        m_vlc->libvlc_media_player_set_time(m_pFrontPlayer, ms);
    if (m_bHasRear)
        m_vlc->libvlc_media_player_set_time(m_pRearPlayer, ms);
}

BOOL CVlcControl::SetVolume(int volume)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    m_nVolume = volume;
    if (m_bHasFront)
        m_vlc->libvlc_audio_set_volume(m_pFrontPlayer, volume);
    // Only one channel is ever heard: the rear is silent while a front recording is open.
    if (m_bHasRear)
        m_vlc->libvlc_audio_set_volume(m_pRearPlayer, m_bHasFront ? 0 : volume);
    return TRUE;
}

BOOL CVlcControl::SetRate(float rate)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    m_fRate = rate;
    m_fRearRate = rate;
    m_follower.forget();
    const bool front = m_bHasFront && m_vlc->libvlc_media_player_set_rate(m_pFrontPlayer, rate) == 0;
    const bool rear = m_bHasRear && m_vlc->libvlc_media_player_set_rate(m_pRearPlayer, rate) == 0;
    return front && rear ? TRUE : FALSE;
}

std::vector<libvlc_media_player_t*> CVlcControl::showingPlayers() const
{
    std::vector<libvlc_media_player_t*> players;
    if (m_bHasFront && m_pFrontPlayer)
        players.push_back(m_pFrontPlayer);
    if (m_bHasRear && m_pRearPlayer)
        players.push_back(m_pRearPlayer);
    return players;
}

void CVlcControl::applyAdjustments()
{
    // The filter is in every output's chain (createEngine): only its values change, and the output
    // shows them from its next picture, a paused one drawn again included. Both players take them,
    // showing a recording or not: an output made later starts its filter from them.
    for (libvlc_media_player_t* player : {m_pFrontPlayer, m_pRearPlayer}) {
        if (!player)
            continue;
        m_vlc->libvlc_video_set_adjust_float(player, libvlc_adjust_Contrast, m_fContrast);
        m_vlc->libvlc_video_set_adjust_float(player, libvlc_adjust_Brightness, m_fBrightness);
    }
}

bool CVlcControl::AdjustmentShown() const
{
    if (!m_bAdjusted)
        return true;
    int outputs = 0;
    for (libvlc_media_player_t* player : showingPlayers())
        outputs += m_vlc->libvlc_media_player_has_vout(player) > 0 ? 1 : 0;
    // Each output counts once, by the output the engine's log names: the lines of one output never
    // stand for another's.
    return m_voutWatcher->m_filters.outputs() >= outputs;
}

BOOL CVlcControl::SetContrast(double value)
{
    return setAdjustment(m_fContrast, value);
}

BOOL CVlcControl::SetBrightness(double value)
{
    return setAdjustment(m_fBrightness, value);
}

BOOL CVlcControl::setAdjustment(float& stored, double value)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    stored = float(value);
    m_bAdjusted = true;
    applyAdjustments();
    ShowPausedPicture();
    return TRUE;
}

void CVlcControl::applyZoom(libvlc_media_player_t* player, int channel)
{
    if (!player)
        return;
    const QRect& region = m_zoomRegion[channel - 1];
    unsigned width = 0, height = 0;
    const bool known = m_vlc->libvlc_video_get_size(player, 0, &width, &height) == 0 && width && height;
    if (!m_bMagnify || region.isEmpty() || !known) {
        m_vlc->libvlc_video_set_crop_geometry(player, nullptr);
        return;
    }
    // The "left+top+right+bottom" form names the borders cut away on each side.
    const QRect r = region.intersected(QRect(0, 0, int(width), int(height)));
    if (r.isEmpty()) {
        m_vlc->libvlc_video_set_crop_geometry(player, nullptr);
        return;
    }
    const QByteArray geometry = QByteArray::number(r.x()) + '+' + QByteArray::number(r.y()) + '+' +
                                QByteArray::number(int(width) - (r.x() + r.width())) + '+' +
                                QByteArray::number(int(height) - (r.y() + r.height()));
    m_vlc->libvlc_video_set_crop_geometry(player, geometry.constData());
}

BOOL CVlcControl::Magnify(int mode)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    m_bMagnify = mode != 1;
    if (m_bHasFront)
        applyZoom(m_pFrontPlayer, kFront);
    if (m_bHasRear)
        applyZoom(m_pRearPlayer, kRear);
    // A new crop may give the output a new chain, whose filter takes the values again.
    applyAdjustments();
    return TRUE;
}

void CVlcControl::SetZoomRegion(int channel, const QRect& region)
{
    if (channel != kFront && channel != kRear)
        return;
    m_zoomRegion[channel - 1] = region;
    if (HasChannel(channel)) {
        applyZoom(channel == kFront ? m_pFrontPlayer : m_pRearPlayer, channel);
        applyAdjustments();
    }
}

void CVlcControl::GetVideoSize(SIZE& front, SIZE& rear)
{
    const auto sizeOf = [this](libvlc_media_player_t* player, bool open) {
        unsigned w = 0, h = 0;
        if (!open || !player || m_vlc->libvlc_video_get_size(player, 0, &w, &h) != 0)
            return SIZE{};
        return SIZE{LONG(w), LONG(h)};
    };
    front = sizeOf(m_pFrontPlayer, m_bHasFront);
    rear = sizeOf(m_pRearPlayer, m_bHasRear);
}

BOOL CVlcControl::TakeSnapshots(const QString& frontPath, const QString& rearPath)
{
    if (!m_bHasFront && !m_bHasRear)
        return FALSE;
    if (m_bHasFront)
        m_vlc->libvlc_video_take_snapshot(m_pFrontPlayer, 0, QFile::encodeName(frontPath).constData(), 0, 0);
    if (m_bHasRear)
        m_vlc->libvlc_video_take_snapshot(m_pRearPlayer, 0, QFile::encodeName(rearPath).constData(), 0, 0);
    return TRUE;
}

BOOL CVlcControl::TakeSnapshot(const QString& path, int channel)
{
    libvlc_media_player_t* player = nullptr;
    if (channel == kFront && m_bHasFront)
        player = m_pFrontPlayer;
    else if (channel == kRear && m_bHasRear)
        player = m_pRearPlayer;
    if (!player)
        return FALSE;
    return m_vlc->libvlc_video_take_snapshot(player, 0, QFile::encodeName(path).constData(), 0, 0) == 0;
}

void CVlcControl::PauseStillPlaying(int& frontState, int& rearState)
{
    const auto settle = [this](libvlc_media_player_t* player, libvlc_media_t* media, int& state) {
        const int before = media ? int(m_vlc->libvlc_media_get_state(media)) : 0;
        waitMs(50);
        if (before == libvlc_Playing)
            m_vlc->libvlc_media_player_pause(player);
        waitMs(100);
        state = media ? int(m_vlc->libvlc_media_get_state(media)) : 0;
    };
    if (m_bHasFront)
        settle(m_pFrontPlayer, m_pFrontMedia, frontState);
    if (m_bHasRear) {
        if (m_bHasFront)
            waitMs(50);
        settle(m_pRearPlayer, m_pRearMedia, rearState);
    }
}

void CVlcControl::ShowPausedPicture()
{
    // A late picture is dropped, so that the pictures keep the clock the time label and the graph
    // follow. An output that dropped every picture after its first, as a busy machine makes it,
    // stands paused on that one and never draws again: neither what a box covered nor a new
    // adjustment shows. A seek to the moment draws its picture whatever came late.
    // A player in the middle of such a seek tells no time (0) for a while: the moment is kept and told
    // until the players play or move, as after a flip, so that a second call seeks to it again.
    // A seek asked less than a moment after the players last moved (a pause, a seek, this one) can
    // draw the recording's first picture instead: it waits, and calls meanwhile make one.
    if (m_lastMove.isValid() && m_lastMove.elapsed() < kMoveSettleMs) {
        m_voutWatcher->RedrawAfter(int(kMoveSettleMs - m_lastMove.elapsed()));
        return;
    }
    qint64 time = 0;
    if (!GetTime(time) || time <= 0)
        return;
    bool sought = false;
    for (libvlc_media_player_t* player : showingPlayers()) {
        if (m_vlc->libvlc_media_player_get_state(player) == libvlc_Paused) {
            m_vlc->libvlc_media_player_set_time(player, time);
            sought = true;
        }
    }
    if (sought) {
        m_nKeptTime = time;
        m_lastMove.start();
    }
}

int CVlcControl::GetMediaState(int channel)
{
    libvlc_media_player_t* player = channel == kFront  ? m_pFrontPlayer
                                    : channel == kRear ? m_pRearPlayer
                                                       : nullptr;
    return player ? int(m_vlc->libvlc_media_player_get_state(player)) : 0;
}

void CVlcControl::RotateOn(int value)
{
    if (transformType(value).isEmpty())
        return;
    m_nRotation = value;
    recreate();
}

void CVlcControl::RotateOff()
{
    if (m_nRotation < 0)
        return;
    m_nRotation = -1;
    recreate();
}

void CVlcControl::recreate()
{
    // The engine takes its video filters only when it is created: build it again and bring the
    // moment back where it was, with its rate, volume, adjustments and zoom.
    const bool hadFront = m_bHasFront, hadRear = m_bHasRear;
    const int channel = hadFront ? kFront : kRear;
    const int state = GetMediaState(channel);
    qint64 time = 0;
    GetTime(time);
    const QString front = hadFront ? m_frontPath : QString();
    const QString rear = hadRear ? m_rearPath : QString();
    createEngine();
    if (!m_pInstance || (!hadFront && !hadRear) || !Open(front, rear))
        return;
    if (state != libvlc_Playing && state != libvlc_Paused)
        return;
    // A paused recording starts paused at its moment: its clock never runs, so the picture, the
    // time and Play go on from where it stood. Started playing and paused once its picture showed,
    // it had moved on by as long as the start took.
    const bool paused = state == libvlc_Paused;
    const QByteArray start = ":start-time=" + QByteArray::number(double(time) / 1000.0, 'f', 3);
    for (libvlc_media_t* media : {m_pFrontMedia, m_pRearMedia}) {
        if (!media)
            continue;
        m_vlc->libvlc_media_add_option(media, start.constData());
        if (paused)
            m_vlc->libvlc_media_add_option(media, ":start-paused");
    }
    if (m_nVolume >= 0)
        SetVolume(m_nVolume);
    SetRate(m_fRate);
    Play();
    m_bStartsAtKeptTime = true;
    if (!paused)
        return;
    // The engine tells a recording started paused no time until it plays.
    m_nKeptTime = time;
    // The caller goes on once both players stand paused at the kept moment; their outputs come a
    // moment later on a busy machine, and show that moment when they do.
    const auto ready = [&] {
        return (!m_bHasFront || GetMediaState(kFront) == libvlc_Paused) &&
               (!m_bHasRear || GetMediaState(kRear) == libvlc_Paused);
    };
    QElapsedTimer timer;
    timer.start();
    while (!ready() && timer.elapsed() < kPausedStartWaitMs)
        waitMs(10);
}
