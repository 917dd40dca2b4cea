#include "skin/DateCtrl.h"

#include "platform/StringTable.h"
#include "skin/SkinCodes.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCalendarWidget>

QString DateCtrlFormat()
{
    // The Korean and Japanese forms quote their unit letters so that they stay literals whatever the
    // format language.
    return loadString(QStringLiteral("DateTimeFormat"));
}

CDateCtrl::CDateCtrl(QWidget* parent) : WindowBase<QDateTimeEdit>(parent)
{
    connect(this, &QDateTimeEdit::editingFinished, this, [this] { postChange(); });
}

void CDateCtrl::postChange()
{
    // Enter re-emits the time unchanged; only a new time is news.
    if (dateTime() == m_postedTime)
        return;
    m_postedTime = dateTime();
    PostMessage(parentWidget(), WM_USER, SN_DATE_CHANGED, GetDlgCtrlID());
}

BOOL CDateCtrl::Create(const RECT& rect, QWidget* parent, const QDateTime& time)
{
    setParent(parent);
    SetDlgCtrlID(kControlId);
    setGeometry(toQRect(rect));
    setFocusPolicy(Qt::StrongFocus);
    setCalendarPopup(true);
    // The picked day reaches the picker after the calendar's signal; post on the next turn.
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(
            calendarWidget(), signal, this, [this] { postChange(); }, Qt::QueuedConnection);
    setDisplayFormat(DateCtrlFormat());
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
    m_postedTime = dateTime();
    return TRUE;
}
