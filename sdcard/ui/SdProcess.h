#pragma once
// The small modal window in which one long job runs on the card: the zero-fill before a raw format,
// the read-speed test or the file-system check, chosen by g_SdJobMode. It shows three lines and a
// bar, stays responsive while the job runs and ends itself with its end code (SdJobEndCode). Neither
// Esc nor closing the window stops a job.

#include "platform/VolumeRef.h"
#include "sdcard/SdJobs.h"
#include "skin/DrawFrame.h"

#include <QtCore/QStringList>
#include <QtGui/QFont>

class CTextProgressCtrl;
class RawVolume;

// The job the next window runs (SdJobMode), set by the SD card dialog before it opens one.
extern int g_SdJobMode;

class CSdProcess : public CDrawFrame {
public:
    explicit CSdProcess(QWidget* parent = nullptr);

    void SetDrive(const VolumeRef& volume);
    // The zero-fill writes through this volume, held open by the caller for the format that follows.
    void SetDrive(RawVolume* openVolume);
    void RunChkdsk();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void reject() override;

    // The three lines as they are painted now.
    QStringList TextLines() const;
    const SdJobState& JobState() const { return m_state; }
    CTextProgressCtrl* ProgressCtrl() const { return m_pProgress; }
    RECT TextRect() const { return m_rcText; }

    // How the jobs pump, time and find their checker (tests replace parts of it).
    SdJobHooks m_hooks;

protected:
    void OnTimer(UINT_PTR id) override;
    void paintClient(QPainter& dc) override;

private:
    CTextProgressCtrl* m_pProgress = nullptr;
    QFont m_font;
    VolumeRef m_volume;
    RawVolume* m_pOpenVolume = nullptr;
    RECT m_rcText{};
    BOOL m_bZeroFillStarted = FALSE;
    BOOL m_bReadTestStarted = FALSE;
    BOOL m_bChkdskStarted = FALSE;
    BOOL m_bChkdskRunning = FALSE;
    SdJobState m_state;
};
