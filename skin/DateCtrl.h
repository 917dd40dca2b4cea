#pragma once
// The date-and-time picker of the settings pages: a fixed display format by UI language, a calendar
// popup, and WM_USER / SN_DATE_CHANGED (lParam = its id) to the parent once per change the user
// commits: when a typed edit is finished (the picker loses the focus or takes Enter) or a day is
// picked in the calendar, and only when the time changed since the last post. Every typed digit
// changes the time, so posting on each would ask the owner about half-typed times. Setting the time
// from code posts nothing and drops a change not yet posted.

#include "platform/ui/WindowBase.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QDateTimeEdit>

// The display format of the UI language (Korean and Japanese with their unit letters).
QString DateCtrlFormat();

class CDateCtrl : public WindowBase<QDateTimeEdit> {
public:
    explicit CDateCtrl(QWidget* parent = nullptr);

    static constexpr int kControlId = 100;

    BOOL Create(const RECT& rect, QWidget* parent, const QDateTime& time);
    BOOL GetTime(QDateTime& time) const;
    BOOL SetTime(const QDateTime& time);

private:
    void postChange();

    // The time last posted or set from code.
    QDateTime m_postedTime;
};
