/*
 * Tests of CDateCtrl: its text in each UI language for one fixed time, its default control id of
 * 100, and when it posts WM_USER with SN_DATE_CHANGED to its parent. A MessageRecorder acts as the
 * parent and collects what is posted, and processEvents runs before each check so that posted
 * messages have arrived.
 */
#include "skin/DateCtrl.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "skin/SkinCodes.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>

TEST(DateCtrl, DisplayFormatsByUiLanguage)
{
    const QDateTime time(QDate(2015, 3, 7), QTime(8, 5, 9));
    struct Case {
        UiLanguage language;
        QString text;
    };
    // The country does not choose: a Korean or Japanese UI on a +1 system reads in its language.
    g_CountryCode = 1;
    // Each case builds a new picker under a new recorder, so no message from an earlier language
    // reaches this check.
    for (const Case& c : {Case{UiLanguage::English, "2015-03-07 08-05-09"},
                          Case{UiLanguage::Korean, QString::fromUtf8("2015년-03월-07일  08시-05분")},
                          Case{UiLanguage::Japanese, QString::fromUtf8("2015年-03月-07日  08時-05分")}}) {
        setUiLanguage(c.language);
        kcvtest::MessageRecorder parent;
        auto* picker = new CDateCtrl;
        picker->Create(RECT{10, 10, 250, 35}, &parent, time);
        EXPECT_EQ(picker->text(), c.text);
        // Create was given no id, so 100 is the id the control takes by itself.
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
    picker->Create(RECT{10, 10, 250, 35}, &parent, QDateTime(QDate(2015, 3, 7), QTime(8, 5, 9)));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    picker->setFocus();
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    // Two Up presses in the day section move the 7th to the 9th, checked at 540.
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.withCode(WM_USER).isEmpty());  // still being edited
    QTest::keyClick(picker, Qt::Key_Return);
    // The second Return finds no change since the first, so exactly one message is expected.
    QTest::keyClick(picker, Qt::Key_Return);  // nothing new to tell
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.withCode(WM_USER), (QList<kcvtest::RecordedMessage>{{WM_USER, SN_DATE_CHANGED, 100}}));
    EXPECT_EQ(picker->date(), QDate(2015, 3, 9));
    parent.clear();

    // Six pixels in from the right edge, at mid height, opens the calendar popup.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker->calendarWidget()->isVisible());
    // Escape closes the calendar without a finished edit, so nothing is posted.
    QTest::keyClick(picker->calendarWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.withCode(WM_USER).isEmpty());
}
