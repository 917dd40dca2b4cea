#include "skin/DateCtrl.h"

#include "skin/SkinCodes.h"

#include <QtCore/QSignalBlocker>

QString DateCtrlFormat(int countryCode)
{
    // The unit letters are quoted so that they stay literals whatever the format language.
    if (countryCode == 82)
        return QString::fromUtf8("yyyy'년'-MM'월'-dd'일'  HH'시'-mm'분'");
    return QStringLiteral("yyyy-MM-dd HH-mm-ss");
}

CDateCtrl::CDateCtrl(QWidget* parent) : WindowBase<QDateTimeEdit>(parent)
{
    connect(this, &QDateTimeEdit::dateTimeChanged, this,
            [this] { PostMessage(parentWidget(), WM_USER, SN_DATE_CHANGED, GetDlgCtrlID()); });
}

BOOL CDateCtrl::Create(const RECT& rect, QWidget* parent, const QDateTime& time)
{
    setParent(parent);
    SetDlgCtrlID(kControlId);
    setGeometry(toQRect(rect));
    setFocusPolicy(Qt::StrongFocus);
    setCalendarPopup(true);
    setDisplayFormat(DateCtrlFormat(m_nCountryCode));
    SetTime(time);
    show();
    return TRUE;
}

BOOL CDateCtrl::GetTime(QDateTime& time) const
{
    time = dateTime();
    return TRUE;
}

BOOL CDateCtrl::SetTime(const QDateTime& time)
{
    const QSignalBlocker blocker(this);
    setDateTime(time);
    return TRUE;
}
