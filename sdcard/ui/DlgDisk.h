#pragma once
// The SD card dialog: the list of removable cards, OK to open one, Retry to read the list again,
// Format and SD Check. The window only shows the list and forwards; DlgDiskCore does the work.

#include "platform/CardAccess.h"
#include "sdcard/DlgDiskCore.h"
#include "sdcard/SdJobs.h"
#include "skin/DrawFrame.h"

#include <QtCore/QStringList>

#include <functional>

class CSkinButton;
class CSkinListCtrl;

inline constexpr int kDlgDiskListId = 197;
inline constexpr int kDlgDiskOkId = 170;
inline constexpr int kDlgDiskCancelId = 133;
inline constexpr int kDlgDiskRetryId = 175;
inline constexpr int kDlgDiskFormatId = 146;
inline constexpr int kDlgDiskCheckId = 179;

class CDlgDisk : public CDrawFrame, private IDlgDiskView {
public:
    // access: how cards are reached; the system's when null.
    explicit CDlgDisk(QWidget* parent = nullptr, CardAccess* access = nullptr);
    ~CDlgDisk() override;

    // On entry the current source root (its card is preselected); on IDOK the chosen card's root.
    QString& m_root;
    // The model open in the main window.
    int& m_modelCode;
    DWORD (&m_recordFileSizes)[2];

    // Pauses and stops the main window's players before the card is touched; set by the SD card
    // command.
    std::function<void()> m_pauseAndStop;
    // How the card jobs pump, time and find their checker (tests replace parts of it).
    SdJobHooks m_jobHooks;
    // Replaces the real wait after a restore (tests).
    std::function<void(int)> m_waitHook;

    // The process runner, kept here for the callers that start a program through this class.
    static BOOL RunProcess(QString& output, const QString& program, const QStringList& arguments, BOOL wait);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void InitDriveList();
    void FillDriveList();
    void OnButton(UINT id);
    void OnListDblClk();
    void OnFormat();
    void OnSdCheck();

    CSkinListCtrl* DriveList() const { return m_list; }
    DlgDiskCore& Core() { return m_core; }

private:
    int Ask(UINT type, UINT stringId, int fontHeight = 0) override;
    void Tell(const QString& text) override;
    int RunJob(int mode, RawVolume* openVolume, const VolumeRef& volume) override;
    void PauseAndStop() override;
    void Wait(int ms) override;

    QList<int> selectedRows() const;
    void acceptSelection();

    DlgDiskCore m_core;
    CSkinListCtrl* m_list = nullptr;
    CSkinButton* m_buttons[5] = {};
};
