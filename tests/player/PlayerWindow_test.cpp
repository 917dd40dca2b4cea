#include "MainWindowTestAccess.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "platform/StandardFolders.h"
#include "platform/ui/ColorConvert.h"
#include "platform/ui/WinMessage.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/BusyGuard.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinSlider.h"
#include "support/FakeMediaEngine.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

const QString kKey = QString::fromLatin1(kPlayerRegistryKey);

// Sees whether the window it watches has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        painted = painted || e->type() == QEvent::Paint;
        return false;
    }
};

struct PlayerWindow {
    kcvtest::FakeMediaEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    PaintWatch paint;
    bool paintedBeforeEngine = false;
    std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> dlg;

    PlayerWindow()
    {
        services.createMedia = [this] {
            engine.calls << "Create";
            paintedBeforeEngine = paint.painted;
            return TRUE;
        };
        services.performanceWarning = [](QString& text) { text.clear(); };
        SetUiFace(g_CountryCode);
        dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
        dlg->installEventFilter(&paint);
        AfxSetMainWnd(dlg.get());
        dlg->show();
        QCoreApplication::processEvents();
    }
    ~PlayerWindow() { AfxSetMainWnd(nullptr); }

    QWidget* item(int id) const { return dlg->GetDlgItem(id); }
    int accentPixels(const RECT& r) const
    {
        const QImage img = dlg->GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += img.pixel(x, y) == toQColor(g_ColorAccent).rgb();
        return n;
    }
};

}  // namespace

TEST(PlayerWindow, SetsUpInOrderWithControlsAtTheirPlaces)
{
    PlayerWindow w;
    // The engine is made once the window has been painted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.engine.calls.contains("Create"); }));
    EXPECT_EQ(w.engine.calls, (QStringList{"BindVideo", "Create"}));
    EXPECT_TRUE(w.paintedBeforeEngine);
    EXPECT_EQ(w.engine.notify, w.dlg.get());
    // The panes zoom through the engine as the window reaches it, whose calls go on to the fake.
    EXPECT_EQ(windowControl<CPlayWindow>(*w.dlg, 192)->m_pEngine, &w.dlg->Engine());
    EXPECT_TRUE(w.dlg->IsControlsReady());
    EXPECT_TRUE(windowState(*w.dlg).m_bMenuReady);
    EXPECT_EQ(windowState(*w.dlg).m_nVolume, 100);
    EXPECT_EQ(windowState(*w.dlg).list.TableRow(), -1);
    EXPECT_EQ(windowState(*w.dlg).m_nListMapToggle, 0);

    // At the template's size the anchors keep every control where the template puts it, except those
    // the hidden map panel moves. The last button of the lower row ("User image") widens into the room
    // after it as far as its caption's margins need.
    EXPECT_EQ(w.dlg->GetClientWidget()->size(),
              QSize(DialogUnitsToPixelsX(kMainTemplateWidth), DialogUnitsToPixelsY(kMainTemplateHeight)));
    for (int id : {173, 172, 1188, 178, 135, 136, 257, 1189, 184, 274, 191, 279, 270, 187}) {
        const MainControlEntry* c = MainWindowControl(id);
        ASSERT_NE(c, nullptr) << id;
        QRect place = toQRect(DialogControlRect(c->x, c->y, c->w, c->h));
        if (id == 1188)
            place.setWidth(std::max(place.width(), windowControl<CSkinButton>(*w.dlg, id)->CaptionWidth()));
        EXPECT_EQ(w.item(id)->geometry(), place) << id;
    }
    // One camera or no source: the front placeholder says there is no file, the panes are hidden.
    EXPECT_TRUE(w.item(194)->isVisible());
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState, PH_NO_FILE);
    EXPECT_FALSE(w.item(197)->isVisible());
    EXPECT_FALSE(w.item(192)->isVisible());
    for (int id : {171, 147, 185, 1192, 188, 100, 189, 190, 1053, 1054, 196, 257})
        EXPECT_FALSE(w.item(id)->isVisible()) << id;
    EXPECT_TRUE(w.item(195)->isVisible());
    EXPECT_TRUE(w.item(166)->isVisible());
    // The map toggle sits in the card buttons' first row with their top and height, so that the
    // captions of the row share a baseline; the list reaches down to it.
    for (int id : {145, 166}) {
        EXPECT_EQ(w.item(id)->y(), w.item(178)->y()) << id;
        EXPECT_EQ(w.item(id)->height(), w.item(178)->height()) << id;
    }
    EXPECT_GT(w.item(195)->geometry().bottom(), w.item(178)->y() - 8);
    EXPECT_LT(w.item(195)->geometry().bottom(), w.item(178)->y());
}

TEST(PlayerWindow, SaveFoldersDefaultWhenMissingOrShortAndTheLocalSetupPath)
{
    RegSetString(kKey, "SaveFilePathVGA", "abc");
    {
        PlayerWindow w;
        EXPECT_EQ(w.dlg->GetSavePathHD(), desktopFolder() + "/VU-VOVEREVO/");
        EXPECT_EQ(w.dlg->GetSavePathVGA(), desktopFolder() + "/DU DOZ/");
        EXPECT_EQ(g_LocalSetupPath, appDataFolder() + "/setup.bin");
        EXPECT_TRUE(g_LocalSetupPath.startsWith(QString::fromLocal8Bit(qgetenv("HOME"))));
    }
    QString stored;
    ASSERT_TRUE(RegGetString(kKey, "SaveFilePathHD", stored));
    EXPECT_EQ(stored, desktopFolder() + "/VU-VOVEREVO/");
    ASSERT_TRUE(RegGetString(kKey, "SaveFilePathVGA", stored));
    EXPECT_EQ(stored, desktopFolder() + "/DU DOZ/");

    RegSetString(kKey, "SaveFilePathHD", "/mnt");
    PlayerWindow again;
    EXPECT_EQ(again.dlg->GetSavePathHD(), "/mnt");
}

TEST(PlayerWindow, MinimumSizeAndResizingMovesControlsByTheirAnchors)
{
    PlayerWindow w;
    const QSize least = w.dlg->minimumSize();
    EXPECT_GE(least.width(), kMainMinTrackWidth);
    EXPECT_GE(least.height(), kMainMinTrackHeight);
    w.dlg->resize(300, 200);
    EXPECT_EQ(w.dlg->size(), least);

    PlayerWindow big;
    const QRect sd = big.item(178)->geometry();
    const QRect prev = big.item(173)->geometry();
    const QRect total = big.item(257)->geometry();
    const QRect graph = big.item(187)->geometry();
    big.dlg->resize(big.dlg->size() + QSize(100, 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(big.item(178)->geometry(), sd.translated(100, 60));
    EXPECT_EQ(big.item(173)->geometry(), prev.translated(0, 60));
    EXPECT_EQ(big.item(257)->geometry(), total);
    EXPECT_EQ(big.item(187)->geometry(), graph.adjusted(0, 60, 100, 60));
    EXPECT_EQ(big.item(194)->size(), windowControl<CPlayWindowEmpty>(*big.dlg, 194)->size());
}

// No control covers another: at the smallest size the window takes and on a 1366x768 screen, with one
// or two cameras.
TEST(PlayerWindow, NoControlCoversAnotherAtTheSmallestSizeOrOnASmallScreen)
{
    struct Case {
        const char* what;
        QSize size;  // empty: the smallest size
        bool twoCameras;
    };
    const Case cases[] = {
        {"smallest", {}, false},
        {"smallest, two cameras", {}, true},
        {"1366x768", {1366, 768}, false},
        {"1366x768, two cameras", {1366, 768}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWindow w;
        for (int id : {257, 255, 256, 196})
            w.item(id)->setVisible(c.twoCameras);
        w.item(195)->setVisible(!c.twoCameras);
        w.dlg->resize(c.size.isEmpty() ? QSize(1, 1) : c.size);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.dlg->size(), c.size.isEmpty() ? w.dlg->minimumSize() : c.size);
        QList<QPair<int, QRect>> shown;
        for (const MainControlEntry& e : MainWindowControls()) {
            const QWidget* control = w.item(e.id);
            if (control && control->isVisible())
                shown.append({e.id, control->geometry()});
        }
        EXPECT_GT(shown.size(), 30);
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_FALSE(shown[i].second.isEmpty()) << shown[i].first;
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                    << shown[i].first << " and " << shown[j].first;
        }
    }
}

// A list long enough for the vertical scroll bar keeps every column in view: the last one gives way to
// the bar, and no horizontal bar appears.
TEST(PlayerWindow, LongListsKeepTheTimeColumnBesideTheScrollBar)
{
    PlayerWindow w;
    for (CSkinListCtrl* list :
         {windowControl<CSkinListCtrl>(*w.dlg, 195), windowControl<CSkinListCtrl>(*w.dlg, 196)}) {
        SCOPED_TRACE(list->GetDlgCtrlID());
        list->show();
        const int last = list->columnCount() - 1;
        for (int row = 0; row < 40; ++row) {
            list->InsertItem(row, "N");
            list->SetItemText(row, last, "2024-03-02 08:00:00");
        }
        // The view lays its rows out on a later turn of the event loop.
        for (int i = 0; i < 500 && !list->verticalScrollBar()->isVisible(); ++i)
            QTest::qWait(10);
        QTest::qWait(20);
        ASSERT_TRUE(list->verticalScrollBar()->isVisible());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_LE(list->columnViewportPosition(last) + list->columnWidth(last), list->viewport()->width());
        // The one-camera list's time column holds the whole date and time beside the bar.
        const QFontMetrics metrics(CreateSkinFont(15, 400, g_UiFaceName));
        if (list == windowControl<CSkinListCtrl>(*w.dlg, 195)) {
            EXPECT_LE(metrics.horizontalAdvance("2024-03-02 08:00:00"), list->columnWidth(last));
        }
    }
}

TEST(PlayerWindow, VolumeIsClampedAndTheSliderShowsHalfOfIt)
{
    PlayerWindow w;
    CSkinSlider* slider = windowControl<CSkinSlider>(*w.dlg, 279);
    struct Case {
        int start;
        UINT command;
        int volume, slider;
    };
    const Case cases[] = {
        {195, 1015, 200, 100}, {100, 1015, 110, 55}, {5, 1014, 0, 0}, {15, 1014, 5, 2}, {150, 1006, 0, 0},
    };
    for (const Case& c : cases) {
        windowState(*w.dlg).m_nVolume = c.start;
        SendMessage(w.dlg.get(), WM_COMMAND, c.command, 0);
        EXPECT_EQ(windowState(*w.dlg).m_nVolume, c.volume) << c.start << " " << c.command;
        EXPECT_EQ(w.engine.volume, c.volume);
        EXPECT_EQ(slider->m_nPos, c.slider);
    }
    slider->m_bEnabled = FALSE;  // sound off: the slider stays where the mute put it
    windowState(*w.dlg).m_nVolume = 100;
    w.dlg->OnVolumeUp();
    EXPECT_EQ(w.engine.volume, 110);
    EXPECT_EQ(slider->m_nPos, 0);
}

TEST(PlayerWindow, HitTestsPerView)
{
    PlayerWindow w;
    windowState(*w.dlg).panes.SetPaneRects(RECT{8, 47, 469, 540}, RECT{480, 47, 941, 540});
    EXPECT_EQ(w.dlg->HitTestVideoPaneAt(POINT{100, 100}), 0);  // zoom off
    windowState(*w.dlg).zoomMode = ZOOM_ON;
    EXPECT_EQ(w.dlg->HitTestVideoPaneAt(POINT{8, 47}), 1);
    EXPECT_EQ(w.dlg->HitTestVideoPaneAt(POINT{941, 540}), 2);
    EXPECT_EQ(w.dlg->HitTestVideoPaneAt(POINT{475, 100}), 0);
}

TEST(PlayerWindow, PlaybackOfOnlyForTwoChannelSources)
{
    struct Case {
        int model, channel;
        bool shown;
    };
    const Case cases[] = {{0, -1, false},  {201, -1, false}, {101, -1, false}, {0, 301, true},
                          {0, 201, false}, {102, -1, true},  {302, -1, true},  {306, -1, true}};
    for (const Case& c : cases) {
        ResetProgramState();
        PlayerWindow w;
        // Set after start-up, which found no card.
        g_ModelCode = c.model;
        g_ChannelCode = c.channel;
        const RECT pane = w.dlg->ClientRectOf(192);
        const RECT total = w.dlg->ClientRectOf(257);
        EXPECT_EQ(w.accentPixels(RECT{pane.left, total.top, total.left, total.bottom}) > 0, c.shown)
            << c.model << " " << c.channel;
    }
}

TEST(PlayerWindow, WheelStepReachesTheEngineAsAZoomRegion)
{
    PlayerWindow w;
    PaneZoom zoom;
    zoom.pane = 1;
    CPlayWindow* pane = windowControl<CPlayWindow>(*w.dlg, 192);
    pane->UpdateZoomGeometry(zoom.pane, SIZE{1920, 1080}, RECT{0, 100, 1280, 820}, RECT{0, 0, 1280, 720});
    EXPECT_EQ(pane->m_nVideoHeight, 1080);
    EXPECT_EQ(pane->m_nZoomWidthFront, 1280);
    EXPECT_EQ(pane->m_nZoomRefWidthFront, 1280);
    w.engine.calls.clear();
    zoom.levelFront = -14;
    pane->OnWheelZoom(-120, zoom, VIEW_BOTH);
    EXPECT_EQ(zoom.levelFront, -13);
    const QRect r =
        ZoomRegionForLevel(-13, {pane->m_nZoomX, pane->m_nZoomTopLine, pane->m_nZoomBaseLine}, 1920, 1080);
    EXPECT_EQ(
        w.engine.calls,
        QStringList{
            QString("SetZoomRegion(1,%1,%2,%3,%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())});
    EXPECT_LT(r.width(), 1920);
}

TEST(PlayerWindow, ExitEndsTheWindowWithoutReleasingAnything)
{
    PlayerWindow w;
    PostMessage(w.dlg.get(), WM_COMMAND, 1002, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.dlg->isVisible());
    EXPECT_EQ(w.dlg->result(), IDOK);
    EXPECT_FALSE(w.engine.calls.contains("Release"));
    EXPECT_FALSE(w.engine.calls.contains("Stop"));
}

// The start-up check reads the card before the controls are set up, without making the window busy,
// and the window shows and answers while its server is still waited for.
TEST(PlayerWindow, StartUpUpdateCheckBeginsBeforeTheControlsAndAnswersLater)
{
    kcvtest::FakeMediaEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    services.performanceWarning = [](QString& text) { text.clear(); };
    QList<bool> seen;  // startup, busy, controls ready
    CKestrovaCarvaultPCPlayerDlg* dlg = nullptr;
    std::function<void(const UpdateProcessResult&)> answer;
    services.updateCheck = [&](BOOL startup, UpdateProcessView&, const UpdateProcessSetup&,
                               std::function<void(const UpdateProcessResult&)> done) {
        seen = {startup == TRUE, BusyGuard::IsBusy(), dlg->IsControlsReady() == TRUE};
        answer = std::move(done);
    };
    CKestrovaCarvaultPCPlayerDlg window(services);
    dlg = &window;
    AfxSetMainWnd(dlg);
    window.show();
    EXPECT_EQ(seen, (QList<bool>{true, false, false}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsControlsReady());
    EXPECT_FALSE(BusyGuard::IsBusy());
    ASSERT_TRUE(answer);
    answer(UpdateProcessResult{});
    EXPECT_FALSE(window.HasTimer(TIMER_START_UPDATER));
    AfxSetMainWnd(nullptr);
}
