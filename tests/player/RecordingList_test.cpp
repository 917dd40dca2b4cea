#include "player/mainwindow/RecordingList.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "recordings/CardFileAccess.h"
#include "recordings/ListSelection.h"
#include "recordings/RecordingListRows.h"
#include "skin/SkinListCtrl.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <functional>

namespace {

// Moments of every kind a card holds: a tenth of them parking pairs, events, manual ones, rows of one
// camera or the other, and rows whose stamp ends in '_'.
RecordingTable mixedTable(int moments)
{
    RecordingTable table;
    for (int i = 0; i < moments; ++i) {
        const int category = i % 10 == 0   ? REC_CAT_PARKING
                             : i % 7 == 0  ? REC_CAT_EVENT
                             : i % 13 == 0 ? REC_CAT_MANUAL
                                           : REC_CAT_NORMAL;
        const int channels = i % 3 == 0 ? RCH_BOTH : i % 3 == 1 ? RCH_FRONT_ONLY : RCH_REAR_ONLY;
        QString stamp = QStringLiteral("20240101_%1").arg(i, 6, 10, QLatin1Char('0'));
        if (i % 11 == 0)
            stamp += QLatin1Char('_');
        const QString name = QStringLiteral("%1_%2").arg(category == REC_CAT_PARKING ? "par" : "rec", stamp);
        table.appendRow({QString::number(channels), QStringLiteral("0"), QStringLiteral("0"),
                         QString::number(category), stamp, name + QStringLiteral("_0.avi"),
                         name + QStringLiteral("_1.avi"), QString::number(REC_EXT_AVI)});
    }
    return table;
}

struct ListWindow {
    QWidget client;
    RecordingList list;
    ListWindow()
    {
        for (int id : {195, 196}) {
            CSkinListCtrl* control = list.CreateList(&client, id);
            for (int c = 0; c < (id == 195 ? 2 : 4); ++c)
                control->InsertColumn(c, QStringLiteral("c%1").arg(c));
        }
    }
    // The list the last fill filled; a look-up asks about it even when the model changed since.
    CSkinListCtrl* filled = nullptr;
    void fill(ListFilter filter) { filled = list.Fill(filter); }
};

// The item rows worked out from the table as it is now, as every look-up did before they were kept.
QList<int> freshItemRows(const RecordingList& list, const CSkinListCtrl& control)
{
    const ListFilter named = listFilterOfHeader(control.horizontalHeaderItem(0)->text());
    for (ListFilter filter : {list.Filter(), named, LIST_FILTER_TOTAL}) {
        QList<int> rows = listItemTableRows(list.Table(), filter, RecordingListContext::fromProgramState());
        if (rows.size() == control.GetItemCount())
            return rows;
    }
    return {};
}

void expectLookupsAsFresh(const ListWindow& w, const char* step)
{
    SCOPED_TRACE(step);
    const CSkinListCtrl& control = *w.filled;
    const QList<int> fresh = freshItemRows(w.list, control);
    ASSERT_EQ(w.list.ItemTableRows(control), fresh);
    for (int item = 0; item < control.GetItemCount(); ++item) {
        const QString stamp = w.list.Table().cell(fresh.value(item, -1), RCOL_STAMP);
        ASSERT_EQ(w.list.TableRowOfItem(control, item, stamp),
                  tableRowOfItem(w.list.Table(), fresh, item, stamp))
            << "item " << item;
    }
}

}  // namespace

// The list takes its rows in one batch and its look-ups keep the rows they worked out: the list shows
// exactly the rows and texts the rows' builder gives, and every look-up still answers as one worked out
// from the table as it is after each change of the table, the filter or the model.
TEST(RecordingList, ThousandsOfRowsAreListedInOneBatchAndLookedUpAsTheTableIsNow)
{
    kcvtest::TempDir dir;
    g_SourceRoot = dir.path() + QLatin1Char('/');
    for (int model : {int(MODEL_110HD), int(MODEL_510HD)}) {
        SCOPED_TRACE(model);
        g_ModelCode = model;
        ListWindow w;
        w.list.SetTable(mixedTable(3000));

        struct Step {
            const char* name;
            std::function<void(ListWindow&)> change;
        };
        const Step steps[] = {
            {"filled", [](ListWindow& win) { win.fill(LIST_FILTER_TOTAL); }},
            {"a row removed from the table and its items from the list",
             [](ListWindow& win) {
                 // Row 3 has both cameras: one item on the two-camera list, two on the one-camera list.
                 const QList<int> rows = win.list.ItemTableRows(*win.filled);
                 win.list.RemoveTableRow(3);
                 for (int i = 0; i < rows.count(3); ++i)
                     win.filled->DeleteItem(int(rows.indexOf(3)));
             }},
            {"the event filter", [](ListWindow& win) { win.fill(LIST_FILTER_EVENT); }},
            {"a normal row turned event",
             [](ListWindow& win) {
                 RecordingRow row = win.list.Table().row(1);
                 row[RCOL_CATEGORY] = QString::number(REC_CAT_EVENT);
                 win.list.ReplaceTableRow(1, row);
             }},
            {"the parking filter", [](ListWindow& win) { win.fill(LIST_FILTER_PARKING); }},
            {"a table of its own", [](ListWindow& win) { win.list.SetTable(mixedTable(2000)); }},
            {"filled again", [](ListWindow& win) { win.fill(LIST_FILTER_TOTAL); }},
            {"another model, the list as it was",
             [](ListWindow&) { g_ModelCode = g_ModelCode == MODEL_110HD ? MODEL_510HD : MODEL_110HD; }},
        };
        for (const Step& step : steps) {
            step.change(w);
            ASSERT_NO_FATAL_FAILURE(expectLookupsAsFresh(w, step.name));
        }

        // The texts of the batch are those of the rows, item by item and column by column.
        g_ModelCode = model;
        w.fill(LIST_FILTER_TOTAL);
        CardFileAccess files(g_CountryCode);
        const RecordingListRows rows = recordingListRows(w.list.Table(), LIST_FILTER_TOTAL,
                                                         RecordingListContext::fromProgramState(), files);
        const CSkinListCtrl& control = *w.filled;
        ASSERT_EQ(control.GetItemCount(), rows.rows.size());
        for (int item = 0; item < control.GetItemCount(); ++item) {
            const QStringList cells = rows.rows.at(item).cells(rows.list);
            ASSERT_EQ(control.columnCount(), cells.size());
            for (int c = 0; c < cells.size(); ++c)
                ASSERT_EQ(control.GetItemText(item, c), cells.at(c)) << "item " << item << " column " << c;
        }
    }
}
