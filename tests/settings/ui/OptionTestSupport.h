#pragma once
// Helpers of the settings dialog tests: stand-in pages that log what the dialog asks of them, and
// a modal run driven step by step.

#include "platform/ui/ColorConvert.h"
#include "platform/ui/DialogEx.h"
#include "platform/ui/UiHooks.h"
#include "settings/OptionDialogCore.h"
#include "settings/SetupFile.h"
#include "settings/ui/DlgTabOptionWifi.h"
#include "settings/ui/OptionPage.h"
#include "skin/DialogLayout.h"
#include "skin/SkinPalette.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <functional>

namespace kcvtest {

// Counts the key presses that reach the objects it is installed on.
struct KeyCounter : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
};

// What the stand-in pages did, in order ("load 2", "time 2"), and what they do.
struct FakePageState {
    QStringList log;
    // Run by the page at the given row when it loads (an edit of the record).
    std::function<void(int row, CStructSetup* setup)> onLoad;
    // Run by the general page's ApplyTimeSetting.
    std::function<void(CStructSetup* setup)> onApplyTime;
    WifiTexts wifi;
};

inline FakePageState& fakePages()
{
    static FakePageState state;
    return state;
}

inline void resetFakePages()
{
    fakePages() = FakePageState();
}

class FakePage : public COptionPage {
public:
    FakePage(QWidget* parent, CStructSetup* setup, int row) : COptionPage(parent, setup), row_(row) {}

    void LoadFromSetup() override
    {
        fakePages().log << QString("load %1").arg(row_);
        if (fakePages().onLoad)
            fakePages().onLoad(row_, m_pSetup);
    }
    void ApplyTimeSetting() override
    {
        fakePages().log << QString("time %1").arg(row_);
        if (fakePages().onApplyTime)
            fakePages().onApplyTime(m_pSetup);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(g_ColorBack));
        p.setPen(toQColor(g_ColorOptionText));
        p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop,
                   QString("page of row %1").arg(row_));
    }

private:
    int row_;
};

class FakeWifiPage : public CDlgTabOptionWifi {
public:
    using CDlgTabOptionWifi::CDlgTabOptionWifi;

    void LoadFromSetup() override
    {
        fakePages().log << QString("load %1").arg(OPTION_PAGE_WIFI);
        m_strClientPassword = fakePages().wifi.clientPassword;
        m_strHotspotSsid = fakePages().wifi.hotspotSsid;
        m_strHotspotPassword = fakePages().wifi.hotspotPassword;
    }
};

template <int Row>
COptionPage* makeFakePage(QWidget* host, CStructSetup* setup)
{
    if constexpr (Row == OPTION_PAGE_WIFI)
        return new FakeWifiPage(host, setup);
    else
        return new FakePage(host, setup, Row);
}

inline COptionPage* failPage(QWidget*, CStructSetup*)
{
    return nullptr;
}

inline OptionPageFactories allFakePages()
{
    return {makeFakePage<0>, makeFakePage<1>, makeFakePage<2>,
            makeFakePage<3>, makeFakePage<4>, makeFakePage<5>};
}

// Runs the dialog modally; each step runs on a turn of the dialog's own loop of its own, after
// what the step before posted (a skin button's click among them). A dialog still open after the
// last step fails the test and ends with -99.
inline int runModal(CDialogEx& dialog, QList<std::function<void()>> steps)
{
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [&dialog, steps, next](int i) {
        if (i < steps.size()) {
            steps[i]();
            QMetaObject::invokeMethod(
                &dialog,
                [next, i] {
                    if (*next)
                        (*next)(i + 1);
                },
                Qt::QueuedConnection);
            return;
        }
        QTimer::singleShot(3000, &dialog, [&dialog] {
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still open after its script";
                dialog.EndDialog(-99);
            }
        });
    };
    QMetaObject::invokeMethod(
        &dialog, [next] { (*next)(0); }, Qt::QueuedConnection);
    const int result = dialog.DoModal();
    *next = nullptr;  // the steps hold the runner; break the cycle
    return result;
}

// A left click on the dialog's control with this id.
inline void clickItem(QWidget& dialog, int id)
{
    QWidget* item = GetDlgItem(&dialog, id);
    ASSERT_NE(item, nullptr) << "no control " << id;
    ASSERT_TRUE(item->isVisible()) << "control " << id << " hidden";
    QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, item->rect().center());
}

// Counts the show events a widget gets.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Answers every message box with OK and notes the record byte it watches at that moment, so a
// test sees whether a warning came before the write.
class WatchingScript : public UiHookHandler {
public:
    WatchingScript(const BYTE* record, int offset, int textLength = 20)
        : record_(record), offset_(offset), textLength_(textLength)
    {
        previous_ = uiHookHandler();
        setUiHookHandler(this);
    }
    ~WatchingScript() override { setUiHookHandler(previous_); }
    UiAnswer answer(const UiPrompt& prompt) override
    {
        seen << QString("%1 b=%2").arg(prompt.text.left(textLength_)).arg(record_[offset_]);
        return UiAnswer{IDOK, {}};
    }
    QStringList seen;

private:
    const BYTE* record_;
    int offset_;
    int textLength_;
    UiHookHandler* previous_ = nullptr;
};

}  // namespace kcvtest
