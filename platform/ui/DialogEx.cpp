#include "platform/ui/DialogEx.h"

CDialogEx::CDialogEx(QWidget* parent) : WindowBase<QDialog>(parent)
{
    installPreTranslateFilter();
}

int CDialogEx::DoModal()
{
    return exec();
}

void CDialogEx::EndDialog(int result)
{
    done(result);
}

void CDialogEx::reject()
{
    done(IDCANCEL);
}

void CDialogEx::showEvent(QShowEvent* event)
{
    if (!initDone_) {
        initDone_ = true;
        OnInitDialog();
    }
    WindowBase<QDialog>::showEvent(event);
}
