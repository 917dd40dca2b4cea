/*
 * Shows the main dialog's empty state: placeholders instead of video, a cleared graph and scope,
 * and the list and view controls that suit a one- or two-camera source.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "player/PlayWindow.h"
#include "player/PlayWindowEmpty.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinScope.h"
#include "telemetry/ui/DataParser.h"

void CKestrovaCarvaultPCPlayerDlg::OpenSource(BOOL automatic)
{
    Q_UNUSED(automatic);
    ShowNoRecordings();
}

void CKestrovaCarvaultPCPlayerDlg::ShowNoRecordings()
{
    // A two-camera source shows both placeholders, the front one saying there is no front video;
    // otherwise only the front one shows, saying there is no file.
    const bool twoChannels = IsTwoChannelSource(g_ModelCode, g_ChannelCode);
    m_FrontEmpty->m_nState = twoChannels ? PH_NO_FRONT : PH_NO_FILE;
    m_RearEmpty->m_nState = PH_NO_REAR;
    m_FrontEmpty->show();
    m_RearEmpty->setVisible(twoChannels);
    for (CPlayWindow* pane : {m_FrontVideo, m_RearVideo}) {
        pane->hide();
        pane->SetVideoSize(0, 0);
        pane->update();
    }
    m_Graph->m_loaded = 0;
    m_Graph->update();
    // Fifteen empty texts clear every line of the scope.
    QString empty[15];
    m_Scope->SetTexts(empty);

    // A one-camera source shows the front view alone (the view radio's handler does the same).
    g_ViewMode = twoChannels ? 0 : 1;
    // The view mode is set first so the layout follows it.
    RepositionControls();
    m_ListTwoChannel->setVisible(twoChannels);
    m_ListOneChannel->setVisible(!twoChannels);
    for (int id : {257, 255, 256})
        GetDlgItem(id)->setVisible(twoChannels);
}

void CKestrovaCarvaultPCPlayerDlg::ScanRecordings() {}

void CKestrovaCarvaultPCPlayerDlg::FillRecordingList() {}

void CKestrovaCarvaultPCPlayerDlg::CycleListFilter() {}
