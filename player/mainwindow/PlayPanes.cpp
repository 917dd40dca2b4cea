/*
 * Owns the four video-side widgets, the watched engine, the open flags, the rates, the view, the
 * sizes and the pane rectangles. The panes and placeholders must be created before BindEngine and
 * any Show, Stills or Repaint call, since those dereference all four pointers without checks; only
 * PictureChanged tolerates missing panes. Each Show call drops the stills first, then sets which
 * widgets are visible and, where needed, what the placeholders say. The still calls pass one
 * engine state to both panes, and the remaining calls store values that the magnifier and the
 * window read back.
 */
#include "player/mainwindow/PlayPanes.h"

#include "player/engine/MediaEngine.h"
#include "player/mainwindow/PlayWindowEmpty.h"

CPlayWindow* PlayPanes::CreatePane(QWidget* client, int id)
{
    // Id 192 fills the front slot and any other id fills the rear slot. The assignment's value,
    // the new pane, is returned.
    return (id == 192 ? m_FrontVideo : m_RearVideo) = new CPlayWindow(client, id);
}

CPlayWindowEmpty* PlayPanes::CreatePlaceholder(QWidget* client, int id)
{
    // Id 194 fills the front slot and any other id fills the rear slot.
    return (id == 194 ? m_FrontEmpty : m_RearEmpty) = new CPlayWindowEmpty(client, id);
}

void PlayPanes::BindEngine()
{
    // Both panes must exist here, because the engine is handed their inner children to draw into.
    m_Vlc.BindVideo(m_FrontVideo->VideoWindow(), m_RearVideo->VideoWindow());
    m_FrontVideo->m_pEngine = &m_Vlc;
    m_RearVideo->m_pEngine = &m_Vlc;
}

void PlayPanes::RaisePlaceholders()
{
    m_FrontEmpty->raise();
    m_RearEmpty->raise();
}

bool PlayPanes::ViewShows(::ViewMode view, int channel)
{
    // For example, ViewShows(VIEW_REAR, 1) is false and ViewShows(VIEW_BOTH, 1) is true.
    return view == VIEW_BOTH || view == (channel == 1 ? VIEW_FRONT : VIEW_REAR);
}

bool PlayPanes::KeepStills()
{
    bool kept = true;
    const PictureState state = m_Vlc.State();
    for (CPlayWindow* pane : {m_FrontVideo, m_RearVideo}) {
        // KeepStill is evaluated before kept, so the rear pane still keeps its picture after the
        // front one failed.
        if (pane->isVisible())
            kept = pane->KeepStill(state) && kept;
        else
            pane->DropStill();
    }
    return kept;
}

void PlayPanes::ShowStills()
{
    const PictureState now = m_Vlc.State();
    for (CPlayWindow* pane : {m_FrontVideo, m_RearVideo})
        pane->ShowStill(now);
}

bool PlayPanes::StillsStand() const
{
    for (const CPlayWindow* pane : {m_FrontVideo, m_RearVideo}) {
        // Hidden panes do not count, so with both panes hidden this returns true.
        if (pane->isVisible() && !pane->StillShown())
            return false;
    }
    return true;
}

void PlayPanes::PictureChanged()
{
    // Before the panes are made the engine may already be told things (a volume, a rate).
    if (!m_FrontVideo || !m_RearVideo)
        return;
    const PictureState now = m_Vlc.State();
    for (CPlayWindow* pane : {m_FrontVideo, m_RearVideo})
        pane->PictureChanged(now);
}

void PlayPanes::DropStills()
{
    for (CPlayWindow* pane : {m_FrontVideo, m_RearVideo})
        pane->DropStill();
}

void PlayPanes::ShowMoment(::ViewMode view, bool twoCameras)
{
    DropStills();
    const bool front = m_bFrontOpen != FALSE;
    const bool rear = m_bRearOpen != FALSE;
    // One camera: the rear widgets hide whatever the view is, and a missing front file shows the
    // single-camera text.
    if (!twoCameras) {
        m_RearVideo->hide();
        m_RearEmpty->hide();
        showPane(m_FrontVideo, m_FrontEmpty, front, !front, PH_NO_FILE);
        return;
    }
    const bool frontInView = ViewShows(view, 1);
    const bool rearInView = ViewShows(view, 2);
    // With VIEW_FRONT, an open front and a missing rear, the front video shows and the rear
    // placeholder stays hidden, so the missing rear is not announced.
    showPane(m_FrontVideo, m_FrontEmpty, frontInView && front, frontInView && !front, PH_NO_FRONT);
    showPane(m_RearVideo, m_RearEmpty, rearInView && rear, rearInView && !rear, PH_NO_REAR);
}

// A placeholder that goes is hidden before it takes the text saying its file is missing and before its
// video pane shows: showing a video pane can paint at once, and a placeholder painted then would name
// as missing a file that is only being opened.
void PlayPanes::showPane(CPlayWindow* video, CPlayWindowEmpty* empty, bool showVideo, bool showEmpty,
                         int missingState)
{
    if (!showEmpty)
        empty->hide();
    // The state is written even when the placeholder stays hidden, so a later ShowView, which
    // keeps the text, shows this one.
    empty->m_nState = missingState;
    video->setVisible(showVideo);
    if (showEmpty) {
        empty->show();
        // The explicit update repaints a placeholder that was already visible, whose text may just
        // have changed.
        empty->update();
    }
}

void PlayPanes::ShowView(::ViewMode view, bool editing)
{
    DropStills();
    const struct {
        bool inView;
        bool open;
        CPlayWindow* video;
        CPlayWindowEmpty* empty;
    } channels[] = {
        {ViewShows(view, 1), m_bFrontOpen != FALSE, m_FrontVideo, m_FrontEmpty},
        {ViewShows(view, 2), m_bRearOpen != FALSE, m_RearVideo, m_RearEmpty},
    };
    for (const auto& c : channels) {
        // Editing hides only the videos; a placeholder still follows the view and the open flag.
        c.video->setVisible(!editing && c.inView && c.open);
        c.empty->setVisible(c.inView && !c.open);
    }
}

void PlayPanes::ShowPlaceholders(PlaceholderCause cause, bool twoCameras)
{
    struct States {
        int front, rear, oneCamera;
    };
    // CAUSE_OPENING falls to the last branch, so every placeholder is blank.
    const States states = cause == CAUSE_NO_FILE ? States{PH_NO_FRONT, PH_NO_REAR, PH_NO_FILE}
                          : cause == CAUSE_DONE  ? States{PH_FRONT_DONE, PH_REAR_DONE, PH_PLAYBACK_DONE}
                                                 : States{PH_BLANK, PH_BLANK, PH_BLANK};
    m_FrontEmpty->m_nState = twoCameras ? states.front : states.oneCamera;
    m_RearEmpty->m_nState = states.rear;
    m_FrontEmpty->show();
    m_FrontEmpty->update();
    m_RearEmpty->setVisible(twoCameras);
    m_RearEmpty->update();
    DropStills();
    m_FrontVideo->hide();
    m_RearVideo->hide();
}

void PlayPanes::ShowNoRecording(bool twoCameras)
{
    ShowPlaceholders(CAUSE_NO_FILE, twoCameras);
    // No pane holds a recording now, whatever played before; the view switches go by these.
    m_bFrontOpen = FALSE;
    m_bRearOpen = FALSE;
    for (CPlayWindow* pane : {m_FrontVideo, m_RearVideo}) {
        // A 0x0 video centres a zero-area inner child; in a 640x360 pane it sits at
        // {320,180,320,180}.
        pane->SetVideoSize(0, 0);
        pane->update();
    }
}

void PlayPanes::HidePlaceholders()
{
    // These reset the placeholders to the two-camera no-file texts.
    m_FrontEmpty->m_nState = PH_NO_FRONT;
    m_RearEmpty->m_nState = PH_NO_REAR;
    m_FrontEmpty->hide();
    m_RearEmpty->hide();
}

void PlayPanes::BlankPlaceholders()
{
    for (CPlayWindowEmpty* empty : {m_FrontEmpty, m_RearEmpty}) {
        // PH_BLANK has no text, so the placeholder paints black; whether it is visible stays as it
        // was.
        empty->m_nState = PH_BLANK;
        empty->update();
    }
}

void PlayPanes::ShowVideosOfView(::ViewMode view, bool twoCameras)
{
    // The open flags are ignored here. With one camera only the front video shows, whatever the
    // view.
    const bool both = twoCameras && view == VIEW_BOTH;
    const bool rearOnly = twoCameras && view == VIEW_REAR;
    m_FrontVideo->setVisible(!rearOnly);
    m_RearVideo->setVisible(both || rearOnly);
}

void PlayPanes::HideVideo(int channel)
{
    // The still goes first so it cannot stand over the motion editor.
    Video(channel)->DropStill();
    Video(channel)->hide();
}

bool PlayPanes::VideoShown() const
{
    return m_FrontVideo->isVisible() || m_RearVideo->isVisible();
}

void PlayPanes::RepaintShown()
{
    // The casts give the initializer list one element type.
    for (QWidget* pane : {static_cast<QWidget*>(m_FrontVideo), static_cast<QWidget*>(m_RearVideo),
                          static_cast<QWidget*>(m_FrontEmpty), static_cast<QWidget*>(m_RearEmpty)}) {
        if (pane->isVisible())
            pane->update();
    }
}

void PlayPanes::RepaintPlaceholders()
{
    m_FrontEmpty->update();
    m_RearEmpty->update();
}

void PlayPanes::RepaintVideos()
{
    m_FrontVideo->update();
    m_RearVideo->update();
}

void PlayPanes::SizeVideos(SIZE front, SIZE rear)
{
    m_FrontVideo->SetVideoSize(front.cx, front.cy);
    m_RearVideo->SetVideoSize(rear.cx, rear.cy);
}

void PlayPanes::SetRates(float rate)
{
    m_fPlayRate = rate;
    m_fAppliedRate = rate;
}

void PlayPanes::ResetForSource()
{
    // Pending makes the next play give the normal rate to the engine again.
    m_bRateChangePending = TRUE;
    SetRates(1.0f);
}

void PlayPanes::ReadVideoSizes()
{
    m_Vlc.GetVideoSize(m_sizeFrontVideo, m_sizeRearVideo);
}

void PlayPanes::SetPaneRects(const RECT& front, const RECT& rear)
{
    // These are only stored; the magnifier's PaneAt tests points against them.
    m_rcFrontPane = front;
    m_rcRearPane = rear;
}
