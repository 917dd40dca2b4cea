#include "player/mainwindow/PlayWindow.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "player/engine/MediaEngine.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

namespace {

// Paints the kept picture over its whole area.
class StillWindow : public CWnd {
public:
    StillWindow(QWidget* parent, const QImage& picture) : CWnd(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A window of its own on the screen, stacked above the engine's.
        setAttribute(Qt::WA_NativeWindow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(rect(), m_picture);
    }

private:
    const QImage& m_picture;
};

}  // namespace

RECT InnerVideoRect(int cw, int ch, int width, int height)
{
    if (width < cw && height < ch) {
        const int x = (cw - width) / 2;
        const int y = (ch - height) / 2;
        return RECT{x, y, x + width, y + height};
    }
    return RECT{0, 0, cw, ch};
}

CPlayWindow::CPlayWindow(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The engine draws into this child; it starts without area until a video size is known. Until the
    // engine's first picture it is filled black: as a window of its own on screen it would otherwise
    // keep whatever stood there before (the placeholder's text, a box).
    m_wndVideo = new CWnd(this);
    m_wndVideo->setAutoFillBackground(true);
    QPalette black = m_wndVideo->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_wndVideo->setPalette(black);
    m_wndVideo->setGeometry(0, 0, 0, 0);
    m_wndStill = new StillWindow(this, m_still);
    m_wndStill->hide();
}

bool CPlayWindow::KeepStill(const PictureState& state)
{
    // The still already standing there is what the screen shows.
    if (StillShown())
        return true;
    m_still = QImage();
    const QWidget* video = m_wndVideo;
    QScreen* screen = video->screen();
    if (!screen || !isVisible() || video->width() <= 0 || video->height() <= 0)
        return false;
    // What the screen shows where the video window is: the engine draws into a window of its own
    // inside it, which only the screen's pixels hold.
    const QPoint origin = video->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    const QPixmap shot = screen->grabWindow(0, origin.x(), origin.y(), video->width(), video->height());
    m_still = shot.toImage();
    m_stillRect = video->geometry();
    m_stillState = state;
    return !m_still.isNull();
}

void CPlayWindow::ShowStill(const PictureState& now)
{
    if (m_still.isNull() || !isVisible())
        return;
    // A picture of another moment, adjustment, rotation or zoom, or of another place, is not the one
    // the engine would show.
    if (now != m_stillState || m_wndVideo->geometry() != m_stillRect) {
        DropStill();
        return;
    }
    m_wndStill->setGeometry(m_stillRect);
    m_wndStill->show();
    m_wndStill->raise();
    m_wndStill->update();
}

void CPlayWindow::PictureChanged(const PictureState& now)
{
    if (StillShown() && now != m_stillState)
        m_wndStill->hide();
}

void CPlayWindow::DropStill()
{
    m_wndStill->hide();
    m_still = QImage();
}

bool CPlayWindow::StillShown() const
{
    return m_wndStill->isVisible();
}

void CPlayWindow::layoutInner()
{
    m_rcClient = GetClientRect();
    const RECT r = InnerVideoRect(m_rcClient.right, m_rcClient.bottom, m_nVideoWidth, m_nVideoHeight);
    m_wndVideo->MoveWindow(r);
    // A picture kept for another place is no picture of this one.
    if (m_wndVideo->geometry() != m_stillRect)
        DropStill();
}

void CPlayWindow::SetVideoSize(int width, int height)
{
    m_nVideoWidth = width;
    m_nVideoHeight = height;
    layoutInner();
}

void CPlayWindow::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    layoutInner();
}

void CPlayWindow::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    QPainter p(this);
    p.fillRect(rect(), toQColor(g_ColorVideoBack));
}

void CPlayWindow::UpdateZoomGeometry(int zoomPane, SIZE videoSize, const RECT& videoWindow,
                                     const RECT& videoClient)
{
    if (zoomPane == 1 || zoomPane == 2) {
        m_nVideoHeight = videoSize.cy;
        m_nZoomVideoWidth = videoSize.cx;
    }
    ZoomLines lines{m_nZoomX, m_nZoomTopLine, m_nZoomBaseLine};
    if (ComputeZoomLines(videoWindow, videoClient, m_nVideoHeight, lines)) {
        m_nZoomX = lines.zoomX;
        m_nZoomTopLine = lines.topLine;
        m_nZoomBaseLine = lines.baseLine;
    }
    const int W = videoClient.right - videoClient.left;
    if (zoomPane == 1) {
        m_nZoomWidthFront = W;
        if (m_nZoomRefWidthFront == 0)
            m_nZoomRefWidthFront = W;
    } else if (zoomPane == 2) {
        m_nZoomWidthRear = W;
        if (m_nZoomRefWidthRear == 0)
            m_nZoomRefWidthRear = W;
    }
}

void CPlayWindow::ApplyZoomLevel(int channel, int level)
{
    if (m_pEngine)
        m_pEngine->SetZoomRegion(
            channel, ZoomRegionForLevel(level, {m_nZoomX, m_nZoomTopLine, m_nZoomBaseLine}, m_nZoomVideoWidth,
                                        m_nVideoHeight));
}

void CPlayWindow::OnWheelZoom(short delta, PaneZoom& zoom, ViewMode view)
{
    const bool front = zoom.pane == 1;
    int& level = front ? zoom.levelFront : zoom.levelRear;
    int& width = front ? m_nZoomWidthFront : m_nZoomWidthRear;
    int& refWidth = front ? m_nZoomRefWidthFront : m_nZoomRefWidthRear;

    WheelZoomInput in;
    in.level = level;
    in.zoomWidth = width;
    in.refWidth = refWidth;
    in.lines = ZoomLines{m_nZoomX, m_nZoomTopLine, m_nZoomBaseLine};
    in.viewMode = view;
    in.viewKeySwitch = zoom.viewKeySwitch != FALSE;
    in.delta = delta;
    const WheelZoomOutcome out = WheelZoomStep(in);
    for (int applied : out.applied)
        ApplyZoomLevel(front ? 1 : 2, applied);
    refWidth = out.refWidth;
    zoom.viewKeySwitch = out.viewKeySwitch ? TRUE : FALSE;
    level = out.level;
}
