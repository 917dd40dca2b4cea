/*
 * Checks, through a dialog that records its start-up steps, that DoModal runs OnCreate and then
 * OnInitDialog before the window is first shown. Ending the dialog in either step, or OnCreate
 * returning -1, should make DoModal return that code at once, with the window never shown. Each
 * case sets StartUpDialog's fields before DoModal and reads them after it; a zero end code means
 * no EndDialog call.
 */
#include "platform/ui/DialogEx.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QTimer>

namespace {

// Records the order of the start-up steps and whether the window was ever shown.
class StartUpDialog : public CDialogEx {
public:
    int createResult = 0;
    int endInCreate = 0;
    int endInInit = 0;
    QStringList steps;
    bool shown = false;

    int OnCreate() override
    {
        steps << "create";
        if (endInCreate)
            EndDialog(endInCreate);
        // A -1 here, with no EndDialog call, is expected to stop the start-up: the first case
        // wants DoModal to return -1 with only "create" recorded.
        return createResult;
    }
    BOOL OnInitDialog() override
    {
        steps << "init";
        if (endInInit)
            EndDialog(endInInit);
        return TRUE;
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        shown = true;
        CDialogEx::showEvent(e);
    }
};

}  // namespace

TEST(DialogExPreShow, EndsBeforeTheFirstShowReturnWithoutAWindow)
{
    struct Case {
        const char* what;
        int createResult;
        int endInCreate;
        int endInInit;
        int expected;
        QStringList steps;
    };
    const Case cases[] = {
        {"OnCreate -1", -1, 0, 0, -1, {"create"}},
        {"EndDialog in OnCreate", 0, 2, 0, 2, {"create"}},
        {"EndDialog in OnInitDialog", 0, 0, 2, 2, {"create", "init"}},
    };
    for (const Case& c : cases) {
        StartUpDialog dialog;
        dialog.createResult = c.createResult;
        dialog.endInCreate = c.endInCreate;
        dialog.endInInit = c.endInInit;
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.what;
        EXPECT_EQ(dialog.steps, c.steps) << c.what;
        EXPECT_FALSE(dialog.shown) << c.what;
    }
}

TEST(DialogExPreShow, OrdinaryStartUpRunsBothOnceThenShows)
{
    StartUpDialog dialog;
    // The zero-delay timer fires from the event loop that DoModal runs, and by then the dialog is
    // expected to be shown.
    QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(7); });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_TRUE(dialog.shown);
    QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(1); });
    EXPECT_EQ(dialog.DoModal(), 1);
    // The second DoModal on the same object runs neither step again, so the list still holds one
    // "create" and one "init".
    EXPECT_EQ(dialog.steps, QStringList({"create", "init"}));
}
