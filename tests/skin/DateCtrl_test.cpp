#include "skin/DateCtrl.h"

#include "common/ProgramState.h"
#include "skin/SkinCodes.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>

TEST(DateCtrl, DisplayFormatsByCountry)
{
    const QDateTime time(QDate(2015, 3, 7), QTime(8, 5, 9));
    struct Case {
        int country;
        QString text;
    };
    for (const Case& c :
         {Case{1, "2015-03-07 08-05-09"}, Case{82, QString::fromUtf8("2015년-03월-07일  08시-05분")}}) {
        kcvtest::MessageRecorder parent;
        auto* picker = new CDateCtrl;
        picker->m_nCountryCode = c.country;
        picker->Create(RECT{10, 10, 250, 35}, &parent, time);
        EXPECT_EQ(picker->text(), c.text);
        EXPECT_EQ(picker->GetDlgCtrlID(), 100);
        QDateTime read;
        picker->GetTime(read);
        EXPECT_EQ(read.date(), time.date());
        QCoreApplication::processEvents();
        EXPECT_TRUE(parent.withCode(WM_USER).isEmpty());  // setting the time posts nothing
    }
}

TEST(DateCtrl, OnePostPerFinishedEditNoneForAClosedCalendar)
{
    kcvtest::MessageRecorder parent;
    parent.resize(300, 60);
    auto* picker = new CDateCtrl;
    picker->m_nCountryCode = 1;
    picker->Create(RECT{10, 10, 250, 35}, &parent, QDateTime(QDate(2015, 3, 7), QTime(8, 5, 9)));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    picker->setFocus();
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.withCode(WM_USER).isEmpty());  // still being edited
    QTest::keyClick(picker, Qt::Key_Return);
    QTest::keyClick(picker, Qt::Key_Return);  // nothing new to tell
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.withCode(WM_USER), (QList<kcvtest::RecordedMessage>{{WM_USER, SN_DATE_CHANGED, 100}}));
    EXPECT_EQ(picker->date(), QDate(2015, 3, 9));
    parent.clear();

    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker->calendarWidget()->isVisible());
    QTest::keyClick(picker->calendarWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.withCode(WM_USER).isEmpty());
}
