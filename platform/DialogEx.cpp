/*
 * DoModal runs exec's event loop; EndDialog and reject both leave it through done.
 */
#include "platform/DialogEx.h"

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
