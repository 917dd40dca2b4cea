#pragma once
// The copy dialog: copies a list of file pairs on a worker thread while it shows what it does and a
// bar, and closes itself as soon as the last file is copied. Esc stops after the file being copied; so
// does closing the window; either way the dialog ends as soon as the worker has stopped. A pair whose
// target already holds a different file is not copied; NotCopied() counts those and the failures.

#include "recordings/RecordingCopyJobs.h"
#include "skin/DrawFrame.h"

#include <QtCore/QList>
#include <QtGui/QFont>

#include <atomic>
#include <functional>
#include <thread>

class CTextProgressCtrl;

class CDlgCopy : public CDrawFrame {
public:
    explicit CDlgCopy(QWidget* parent = nullptr);
    ~CDlgCopy() override;

    // Called before DoModal; an empty source adds a pair that is not copied and not counted.
    void AddFile(const QString& source, const QString& target);
    // Work the worker does before the first copy (the clean-up of earlier copies' dead files).
    void SetCleanUp(std::function<void()> work) { m_cleanUp = std::move(work); }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void reject() override;

    // Pairs with a source; the files that move the bar so far; pairs with a source not copied.
    int Total() const { return m_nTotal; }
    int Copied() const { return m_nCopied.load(); }
    int NotCopied() const { return m_nNotCopied.load(); }
    bool Done() const { return m_bDone.load(); }
    // Progress ticks that came after the worker had finished.
    int TicksAfterDone() const { return m_nTicksAfterDone; }
    CTextProgressCtrl* ProgressCtrl() const { return m_pProgress; }
    // The two lines as they are painted.
    QStringList TextLines() const;

    static constexpr UINT kTemplateId = 106;
    static constexpr int kProgressId = 194;
    static constexpr UINT_PTR kProgressTimer = 0;
    static constexpr UINT kTickMs = 180;

protected:
    void OnTimer(UINT_PTR id) override;
    void paintClient(QPainter& dc) override;

private:
    void copyAll();
    void joinWorker();
    void showProgress();
    // The worker has finished: the last progress, then the end of the dialog.
    void finish();

    CTextProgressCtrl* m_pProgress = nullptr;
    QFont m_font;
    COLORREF m_clrText;
    RECT m_rcText{};
    QList<CopyPair> m_pairs;
    std::function<void()> m_cleanUp;
    int m_nTotal = 0;
    int m_nTicksAfterDone = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDone{false};
    std::atomic<int> m_nCopied{0};
    std::atomic<int> m_nNotCopied{0};
    std::thread m_worker;
};
