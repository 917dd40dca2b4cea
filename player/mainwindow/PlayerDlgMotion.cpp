#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "motion/MotionRecord.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "settings/SetupFile.h"
#include "skin/DlgMessage.h"
#include "skin/SkinButton.h"

#include <array>

struct CKestrovaCarvaultPCPlayerDlg::MotionChannel {
    int number;  // 1 front, 2 rear
    BOOL open;
    CMotion* editor;
};

namespace {

void setToggled(CDlgControl& w, int id, bool toggled)
{
    if (auto* button = dynamic_cast<CSkinButton*>(w.GetDlgItem(id)))
        button->SetToggled(toggled);
}

}  // namespace

std::array<CKestrovaCarvaultPCPlayerDlg::MotionChannel, 2> CKestrovaCarvaultPCPlayerDlg::motionChannels()
{
    return {MotionChannel{1, m_panes.FrontOpen(), m_MotionFront},
            MotionChannel{2, m_panes.RearOpen(), m_MotionRear}};
}

void CKestrovaCarvaultPCPlayerDlg::enterMotionEdit(const MotionRecordRead& read,
                                                   const MotionRecordLayout* layout)
{
    // The engine pauses in the snapshot tick, once it has its pictures: a paused engine shows no
    // new picture and its snapshots fail, which left the editors without one.
    SetPlayState(*this, false);
    for (const MotionChannel& c : motionChannels()) {
        if (!c.open)
            continue;
        const quint64 mask = m_motion.Mask(c.number);
        c.editor->SetMask(DWORD(mask), DWORD(mask >> 32));
        if (!layout || layout->rect < 0)
            continue;
        MotionRectFromRecord(read.record.data(), layout->rect, c.number, c.editor->m_nAmbaSel);
        c.editor->m_bAmbaMode = TRUE;
        // The stored rectangle reaches the editor now, picture or not: a snapshot that fails must
        // not leave an earlier edit's rectangle to be saved.
        if (c.editor->m_pAmbaCtrl) {
            const int* s = c.editor->m_nAmbaSel;
            c.editor->m_pAmbaCtrl->SetSelection(RECT{s[0], s[1], s[2], s[3]});
        }
    }
    m_motion.MakeSnapshotFolder();
    SetTimer(TIMER_MOTION_SNAPSHOT, 100);
}

// The panes as the view shows them, the editors hidden.
void CKestrovaCarvaultPCPlayerDlg::restorePanes()
{
    for (QWidget* editor : {static_cast<QWidget*>(m_MotionFront), static_cast<QWidget*>(m_MotionRear),
                            static_cast<QWidget*>(m_MotionFront->m_pAmbaCtrl),
                            static_cast<QWidget*>(m_MotionRear->m_pAmbaCtrl)})
        if (editor)
            editor->hide();
    m_panes.ShowVideosOfView(m_panes.ViewMode(), IsTwoChannelSource(g_ModelCode, g_ChannelCode));
}

void CKestrovaCarvaultPCPlayerDlg::leaveMotionEdit(MotionRecordRead& read, const MotionRecordLayout* layout)
{
    BYTE* record = read.record.data();
    for (const MotionChannel& c : motionChannels()) {
        if (!c.open)
            continue;
        int sel[4];
        if (layout && layout->rect >= 0 && c.editor->GetAmbaRect(sel))
            MotionRectToRecord(record, layout->rect, c.number, sel);
    }
    for (const MotionChannel& c : motionChannels()) {
        if (!c.open)
            continue;
        ULONGLONG mask = m_motion.Mask(c.number);
        c.editor->GetMask(&mask);
        m_motion.SetMask(c.number, mask);
    }

    bool written = false;
    if (ShowMessageId(1055, MBT_YESNO) == IDYES && layout) {
        if (layout->frontMask >= 0)
            WriteMotionMask(record, layout->frontMask, m_motion.Mask(1));
        if (layout->rearMask >= 0)
            WriteMotionMask(record, layout->rearMask, m_motion.Mask(2));
        const SetupFileResult result = WriteSetupFile(read.path, layout->code, record, true);
        // A failed write leaves the old file; the user learns why instead of reading "complete".
        if (!result.ok)
            ShowMessage(MBT_OK, result.errorText);
        written = result.ok;
    }
    restorePanes();
    if (written)
        ShowMessageId(653, MBT_OK);
    m_motion.RemoveSnapshotFolder();
}

void CKestrovaCarvaultPCPlayerDlg::OnEventArea()
{
    if (!Engine().IsOpen() || m_motion.IsBusy())
        return;
    const int code = g_ModelCode;
    if (!m_motion.IsEditing() && ShowMessageId(IsMotionRectModel(code) ? 1058 : 723, MBT_OKCANCEL) != IDYES)
        return;
    m_motion.SetBusy(TRUE, MotionBusySeconds(Services().clockMs ? Services().clockMs() : 0));
    m_motion.SetMask(1, 0);
    m_motion.SetMask(2, 0);

    // Read afresh at every press: leaving writes this record with only the motion bytes replaced, so
    // changes made to the file meanwhile survive.
    MotionRecordRead read = ReadMotionRecord(code, g_CountryCode);
    if (read.status != 0) {
        ShowMessageId(UINT(read.status), MBT_OK);
        return;
    }
    const MotionRecordLayout* layout = MotionRecordLayoutOf(code);
    if (layout && layout->frontMask >= 0)
        m_motion.SetMask(1, ReadMotionMask(read.record.data(), layout->frontMask));
    if (layout && layout->rearMask >= 0)
        m_motion.SetMask(2, ReadMotionMask(read.record.data(), layout->rearMask));

    m_motion.SetEditing(!m_motion.IsEditing());
    setToggled(*this, 140, m_motion.IsEditing());

    for (const MotionChannel& c : motionChannels()) {
        if (c.open)
            c.editor->MoveWindow(ClientRectOf(c.number == 1 ? 192 : 193));
    }
    if (m_motion.IsEditing())
        enterMotionEdit(read, layout);
    else
        leaveMotionEdit(read, layout);
}
