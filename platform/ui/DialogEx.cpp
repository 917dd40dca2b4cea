#include "platform/ui/DialogEx.h"

#include <QtCore/QTimer>

CDialogEx::CDialogEx(QWidget* parent) : WindowBase<QDialog>(parent)
{
    installPreTranslateFilter();
}

std::optional<int> CDialogEx::runPreShow()
{
    if (initDone_)
        return std::nullopt;
    initDone_ = true;
    inPreShow_ = true;
    if (OnCreate() == -1 && !preShowEnd_)
        preShowEnd_ = -1;
    if (!preShowEnd_)
        OnInitDialog();
    inPreShow_ = false;
    return preShowEnd_;
}

int CDialogEx::DoModal()
{
    if (const std::optional<int> end = runPreShow())
        return *end;
    return exec();
}

void CDialogEx::EndDialog(int result)
{
    // QDialog::done before exec would only hide a window that exec then shows and waits on.
    if (inPreShow_) {
        if (!preShowEnd_)
            preShowEnd_ = result;
        return;
    }
    done(result);
}

void CDialogEx::reject()
{
    EndDialog(IDCANCEL);
}

void CDialogEx::showEvent(QShowEvent* event)
{
    // A dialog shown without DoModal (a modeless note) gets the same set-up; one that ends during it
    // closes again at once.
    if (const std::optional<int> end = runPreShow()) {
        const int code = *end;
        QTimer::singleShot(0, this, [this, code] { done(code); });
    }
    WindowBase<QDialog>::showEvent(event);
}
