#include "platform/ui/DialogEx.h"

#include <QtCore/QTimer>

CDialogEx::CDialogEx(QWidget* parent) : WindowBase<QDialog>(parent)
{
    installPreTranslateFilter();
}

int CDialogEx::DoModal()
{
    if (!runPreShow())
        return *earlyEnd_;
    return exec();
}

bool CDialogEx::runPreShow()
{
    if (initDone_)
        return !earlyEnd_;
    initDone_ = true;
    inPreShow_ = true;
    if (OnCreate() == -1 && !earlyEnd_)
        earlyEnd_ = -1;
    if (!earlyEnd_)
        OnInitDialog();
    inPreShow_ = false;
    if (earlyEnd_)
        setResult(*earlyEnd_);
    return !earlyEnd_;
}

void CDialogEx::EndDialog(int result)
{
    // Before the first show there is no loop to leave yet: the code is kept for DoModal.
    if (inPreShow_) {
        if (!earlyEnd_)
            earlyEnd_ = result;
        return;
    }
    done(result);
}

void CDialogEx::reject()
{
    done(IDCANCEL);
}

void CDialogEx::showEvent(QShowEvent* event)
{
    if (!initDone_ && !runPreShow()) {
        // Shown without DoModal: the window goes again as soon as the show is over.
        const int code = *earlyEnd_;
        QTimer::singleShot(0, this, [this, code] { done(code); });
    }
    WindowBase<QDialog>::showEvent(event);
}
