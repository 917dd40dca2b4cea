#include "player/mainwindow/PlayPanes.h"

#include "player/engine/MediaEngine.h"
#include "player/mainwindow/PlayWindowEmpty.h"

CPlayWindow* PlayPanes::CreatePane(QWidget* client, int id)
{
    return (id == 192 ? m_FrontVideo : m_RearVideo) = new CPlayWindow(client, id);
}

CPlayWindowEmpty* PlayPanes::CreatePlaceholder(QWidget* client, int id)
{
    return (id == 194 ? m_FrontEmpty : m_RearEmpty) = new CPlayWindowEmpty(client, id);
}

void PlayPanes::ReadVideoSizes()
{
    m_Vlc.GetVideoSize(m_sizeFrontVideo, m_sizeRearVideo);
}

void PlayPanes::MeasureVideoWindow(const CPlayWindow* pane)
{
    // The engine draws into the pane's inner child; its geometry is the video window's.
    const QWidget* video = pane->VideoWindow();
    const QPoint origin = video->mapToGlobal(QPoint(0, 0));
    m_rcZoomVideoWindow =
        RECT{origin.x(), origin.y(), origin.x() + video->width(), origin.y() + video->height()};
    m_rcZoomVideoClient = RECT{0, 0, video->width(), video->height()};
}

void PlayPanes::UpdateZoomGeometry(CPlayWindow* pane) const
{
    const SIZE size = m_zoom.pane == 1 ? m_sizeFrontVideo : m_zoom.pane == 2 ? m_sizeRearVideo : SIZE{};
    pane->UpdateZoomGeometry(m_zoom.pane, size, m_rcZoomVideoWindow, m_rcZoomVideoClient);
}

void PlayPanes::WheelZoom(short delta)
{
    Video(m_zoom.pane)->OnWheelZoom(delta, m_zoom, m_nViewMode);
}

void PlayPanes::SetPaneRects(const RECT& front, const RECT& rear)
{
    m_rcFrontPane = front;
    m_rcRearPane = rear;
}
