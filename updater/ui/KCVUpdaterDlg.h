#pragma once
// The update program's window: a skinned frame with a close box showing the "(i / n)" counter, the
// description of the item being installed, the status line and the progress bar. It shows itself
// first and then checks the version list; 200 ms after that a one-shot timer installs or reports
// that there is nothing to do, and either way the window closes itself. The user acknowledges its
// message boxes (their button, Return or Esc), which come one at a time, and may leave at any moment
// by the close box, Esc while no box is open, or the window manager's close: the download, SHA-1
// check or copy under way stops, nothing half-installed stays, and a player stopped for the update
// runs again.

#include "skin/DrawFrame.h"
#include "skin/TextProgressCtrl.h"
#include "updater/UpdaterCore.h"
#include "updater/UpdaterView.h"
#include "updater/ui/TxtEdit.h"

#include <QtGui/QFont>
#include <QtGui/QIcon>

class UpdaterMessageBox;

enum UpdaterTimer : UINT_PTR {
    TIMER_CHECK = 100,  // at once, once the window is shown
    TIMER_NO_UPDATE = 300,
    TIMER_INSTALL = 1000,
};
inline constexpr UINT kUpdaterTimerDelayMs = 200;

inline constexpr int kUpdaterProgressId = 1025;
inline constexpr int kUpdaterDescriptionId = 1002;

// The text shown when the check selected nothing: that nothing is newer when the version list was
// read (listRead), else what its download met when it failed (listResult), else that the check failed.
QString NoUpdateMessage(HRESULT listResult = S_OK, bool listRead = false);

// The program's icon, drawn here: a down arrow into a tray in the skin's accent colour.
QIcon UpdaterIcon();

class CKCVUpdaterDlg : public CDrawFrame, public UpdaterView {
public:
    explicit CKCVUpdaterDlg(QWidget* parent = nullptr);
    ~CKCVUpdaterDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InitPalette();

    void SetProgressPos(int percent) override;
    void RepaintStatus() override;
    void SetCounterText(const QString& text) override;
    void SetDescription(const QString& text) override;
    // Shows text in the program's modeless box and returns once the box is gone; the window keeps
    // painting meanwhile.
    void ShowMessage(const QString& text) override;
    void CloseWindow() override;

    // The check, the downloads and the installation, reporting to this window.
    UpdaterCore m_core{this};

    QIcon m_hIcon;
    QString m_strCounter;
    QString m_strDescription;
    // The status line as it last reached this window.
    QString m_strStatus;
    QString m_strShownDescription;
    RECT m_rectText{};
    RECT m_rectCounter{};
    RECT m_rectStatus{};
    CTextProgressCtrl* m_progress;
    CTxtEdit* m_editDescription;
    UpdaterMessageBox* m_pMessageBox = nullptr;
    QFont m_fontEdit;

protected:
    void OnTimer(UINT_PTR id) override;
    void paintClient(QPainter& dc) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void computeTextRect();
    // Measures the labels and puts the description box between them; done when a label's text or
    // the size changes, never while painting.
    void layoutText();
    void closeItself();
    // Closes the open message box, if any; its wait in ShowMessage ends with it.
    void closeMessageBox();
    // The user leaves: the core stops, an open box goes, and the window closes now or, while the
    // check or the installation runs, as soon as it returns.
    void cancelRun();

    QFont m_fontLabel;
    bool m_bClosingItself = false;
    // A timer's work (the check, the installation, the closing message) is under way; it closes the
    // window when it ends.
    bool m_bBusy = false;
};
