/*
 * Passes each engine call on to the wrapped engine and records the picture state that the engine
 * can't report. A command usually runs on the engine first, then updates m_state, then calls the
 * listener. The calls that may move the picture on go through moved(), which counts them in runs
 * and in m_timeMoves before announcing.
 */
#include "player/mainwindow/WatchedEngine.h"

PictureState WatchedEngine::State()
{
    // A copy of the recorded state, with the engine's time read now, or -1 when the engine gives
    // none.
    PictureState state = m_state;
    qint64 ms = -1;
    state.timeMs = m_engine.GetTime(ms) ? ms : -1;
    return state;
}

void WatchedEngine::announce()
{
    if (m_changed)
        m_changed();
}

void WatchedEngine::moved()
{
    ++m_state.runs;
    ++m_timeMoves;
    announce();
}

BOOL WatchedEngine::Open(const QString& frontPath, const QString& rearPath)
{
    const BOOL opened = m_engine.Open(frontPath, rearPath);
    // A new recording voids the last seek.
    m_state.seekMs = -1;
    moved();
    return opened;
}

BOOL WatchedEngine::Play()
{
    const BOOL played = m_engine.Play();
    moved();
    return played;
}

void WatchedEngine::Pause()
{
    m_engine.Pause();
    moved();
}

void WatchedEngine::PausePlayer(int channel)
{
    m_engine.PausePlayer(channel);
    moved();
}

BOOL WatchedEngine::Stop()
{
    const BOOL stopped = m_engine.Stop();
    m_state.seekMs = -1;
    moved();
    return stopped;
}

BOOL WatchedEngine::SeekTo(qint64 ms)
{
    const BOOL sought = m_engine.SeekTo(ms);
    // The seek target itself sets this state apart from others, so runs is left unchanged while
    // the time count still rises.
    m_state.seekMs = ms;
    ++m_timeMoves;
    announce();
    return sought;
}

BOOL WatchedEngine::SeekBy(int seconds)
{
    const BOOL sought = m_engine.SeekBy(seconds);
    m_state.seekMs = -1;
    moved();
    return sought;
}

BOOL WatchedEngine::SetRate(float rate)
{
    // A rate change leaves the picture as it is, so it is counted as a time move but not
    // announced.
    ++m_timeMoves;
    return m_engine.SetRate(rate);
}

BOOL WatchedEngine::SetContrast(double value)
{
    const BOOL set = m_engine.SetContrast(value);
    // The value is recorded only when the engine accepted it, yet the listener is told either way.
    if (set)
        m_state.contrast = value;
    announce();
    return set;
}

BOOL WatchedEngine::SetBrightness(double value)
{
    const BOOL set = m_engine.SetBrightness(value);
    if (set)
        m_state.brightness = value;
    announce();
    return set;
}

BOOL WatchedEngine::Magnify(int mode)
{
    const BOOL set = m_engine.Magnify(mode);
    // The mode is recorded whatever the engine returned.
    m_state.magnify = mode;
    announce();
    return set;
}

void WatchedEngine::SetZoomRegion(int channel, const QRect& region)
{
    m_engine.SetZoomRegion(channel, region);
    (channel == 1 ? m_state.zoomFront : m_state.zoomRear) = region;
    announce();
}

void WatchedEngine::PauseStillPlaying(int& frontState, int& rearState)
{
    m_engine.PauseStillPlaying(frontState, rearState);
    moved();
}

void WatchedEngine::RotateOn(int value)
{
    m_engine.RotateOn(value);
    m_state.rotation = value;
    ++m_timeMoves;
    announce();
}

void WatchedEngine::RotateOff()
{
    m_engine.RotateOff();
    m_state.rotation = -1;
    ++m_timeMoves;
    announce();
}

void WatchedEngine::Release()
{
    m_engine.Release();
    moved();
}
