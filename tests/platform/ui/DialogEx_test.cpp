// The steps a dialog runs before it is first shown, and how it can end there.

#include "platform/ui/DialogEx.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

namespace {

// Records each start-up step, with the window's visibility during OnInitDialog, and counts show
// events.
class PreShowDialog : public CDialogEx {
public:
    int createResult = 0;
    int endInCreate = 0;  // 0: no EndDialog there
    int endInInit = 0;
    QStringList steps;
    // Counts showEvent calls; every ended-early case expects it to stay 0.
    int shows = 0;

    int OnCreate() override
    {
        steps << "create";
        if (endInCreate)
            EndDialog(endInCreate);
        return createResult;
    }
    BOOL OnInitDialog() override
    {
        // The arg prints visibility as 0 or 1, so the expected lists can check that OnInitDialog
        // runs while the window is still hidden.
        steps << QString("init visible=%1").arg(isVisible());
        if (endInInit)
            EndDialog(endInInit);
        return TRUE;
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        ++shows;
        CDialogEx::showEvent(e);
    }
};

TEST(DialogEx, PreShowStepsRunOnceBeforeTheWindowShows)
{
    PreShowDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.steps, (QStringList{"create", "init visible=0"}));
    EXPECT_EQ(dialog.shows, 1);

    // Closing the window without EndDialog is expected to give IDCANCEL, and this second DoModal
    // adds no start-up steps, so the list stays at two.
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.steps.size(), 2);
}

TEST(DialogEx, EndingBeforeTheShowReturnsAtOnceWithoutAWindow)
{
    struct Case {
        const char* name;
        // An EndDialog code set in OnCreate wins over OnCreate returning -1, so the third case
        // gets 7, not -1; a -1 passed to EndDialog in OnInitDialog comes back as -1.
        int createResult, endInCreate, endInInit;
        int expected;
        QStringList steps;
    } const cases[] = {
        {"create fails", -1, 0, 0, -1, {"create"}},
        {"EndDialog in create", 0, IDCANCEL, 0, IDCANCEL, {"create"}},
        {"EndDialog then -1 in create", -1, 7, 0, 7, {"create"}},
        {"EndDialog in init", 0, 0, 5, 5, {"create", "init visible=0"}},
        {"-1 from EndDialog in init", 0, 0, -1, -1, {"create", "init visible=0"}},
    };
    for (const Case& c : cases) {
        PreShowDialog dialog;
        dialog.createResult = c.createResult;
        dialog.endInCreate = c.endInCreate;
        dialog.endInInit = c.endInInit;
        // Were the window shown, this would end it; the result would then be 99.
        QTimer::singleShot(2000, &dialog, [&] { dialog.EndDialog(99); });
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
        EXPECT_EQ(dialog.steps, c.steps) << c.name;
        EXPECT_EQ(dialog.shows, 0) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
    }
}

TEST(DialogEx, ShownWithoutDoModalRunsTheSameSteps)
{
    PreShowDialog dialog;
    // show() without DoModal is expected to run both steps before it returns, since the steps are
    // checked right after it.
    dialog.show();
    ASSERT_EQ(dialog.steps.size(), 2);
    EXPECT_EQ(dialog.steps[0], "create");
    dialog.hide();

    PreShowDialog ending;
    ending.endInInit = 3;
    ending.show();
    // Pending events run before the checks, so an ending that completes from the event loop has
    // happened by the time visibility and result() are read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ending.isVisible());
    EXPECT_EQ(ending.result(), 3);
}

}  // namespace
