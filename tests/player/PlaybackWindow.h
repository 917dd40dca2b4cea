#pragma once
// The main window offscreen on a fake engine, with a source set up as opening a card leaves it: the
// recording table read by the scan and the list filled with its rows. Playback tests start here.

#include "MainWindowTestAccess.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "platform/KeptFolderListings.h"
#include "player/engine/VlcControl.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/CardFileAccess.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingScan.h"
#include "settings/CreateSetup.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "support/AviBuilder.h"
#include "support/FakeMediaEngine.h"
#include "support/FakeVolumes.h"
#include "support/TempDir.h"
#include "telemetry/DivFixppCore.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <memory>

// What opening a card leaves in the window, without the identification: the device values, the
// recording table from the scan of folder and the list of the source filled with its rows.
inline int showSource(CKestrovaCarvaultPCPlayerDlg& dlg, const QString& folder, const QString& cardRoot,
                      int model)
{
    g_ModelCode = model;
    g_ChannelCode = -1;
    g_SourceRoot = folder;
    g_CardRoot = cardRoot;
    // As an open does: nothing the window listed before is trusted.
    KeptFolderListings::clear();
    RecordingScanInput input;
    input.folder = folder;
    input.modelCode = model;
    input.cardRoot = cardRoot;
    const RecordingScanResult result = scanRecordingFolder(input);
    windowState(dlg).list.SetTable(result.table);
    CardFileAccess access(g_CountryCode);
    const RecordingListRows listed =
        recordingListRows(result.table, LIST_FILTER_TOTAL, RecordingListContext::fromProgramState(), access);
    for (CSkinListCtrl* list :
         {windowControl<CSkinListCtrl>(dlg, 195), windowControl<CSkinListCtrl>(dlg, 196)})
        list->DeleteAllItems();
    CSkinListCtrl* list = listed.list == RecordingListKind::TwoChannel
                              ? windowControl<CSkinListCtrl>(dlg, 196)
                              : windowControl<CSkinListCtrl>(dlg, 195);
    for (const RecordingListRow& row : listed.rows) {
        const QStringList cells = row.cells(listed.list);
        const int item = list->InsertItem(list->GetItemCount(), cells.value(0));
        for (int c = 1; c < cells.size(); ++c)
            list->SetItemText(item, c, cells.at(c));
    }
    return result.table.rowCount();
}

// A playable AVI: RIFF, a size and "AVI ".
inline QByteArray healthyAvi()
{
    kcvtest::AviBuilder b;
    b.video("MJPG");
    QByteArray frame(64, 'f');
    frame[0] = char(0xFF);
    frame[1] = char(0xD8);
    b.chunk("00dc", frame);
    return b.build();
}

// A card in a card reader as the automatic search finds it: the settings file the create-settings
// command writes for a model button, and recordings of the given bytes.
struct CardInReader {
    kcvtest::TempDir card;
    kcvtest::FakeVolumes volumes;

    CardInReader(UINT setupButton, const QStringList& recordings, const QByteArray& bytes)
    {
        EXPECT_TRUE(CreateSetupFile(card.path(), setupButton).ok);
        for (const QString& name : recordings)
            card.write(name, bytes);
        volumes.addDisk("devices/platform/mmc0/block", "mmcblk0", false, {"mmcblk0p1"});
        volumes.setMountInfo(("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 179:1 / " + card.path() +
                              " rw - vfat /dev/mmcblk0p1 rw\n")
                                 .toUtf8());
        volumes.install();
    }
};

// The main window shown on the real engine, created with the engine's options plus extra ones.
inline std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> windowOnEngine(CVlcControl& vlc,
                                                                    PlayerServices& services,
                                                                    const QStringList& extraOptions)
{
    services = QuietPlayerServices(&vlc);
    services.createMedia = [&vlc, extraOptions] {
        return vlc.Create(CVlcControl::DefaultOptions() + extraOptions);
    };
    services.mediaFault = [&vlc] { return engineFaultText(vlc.Fault()); };
    services.performanceWarning = [](QString& text) { text.clear(); };
    SetUiFace(g_CountryCode);
    auto dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
    AfxSetMainWnd(dlg.get());
    dlg->show();
    QCoreApplication::processEvents();
    return dlg;
}

// The main window offscreen on a fake engine, with a source set up as opening a card leaves it.
struct PlaybackWindow {
    kcvtest::FakeMediaEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    CDivFixppCore repair;
    kcvtest::TempDir card;
    std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> dlg;

    PlaybackWindow()
    {
        services.performanceWarning = [](QString& text) { text.clear(); };
        services.repair = &repair;
        SetUiFace(g_CountryCode);
        dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
        AfxSetMainWnd(dlg.get());
        dlg->show();
        QCoreApplication::processEvents();
    }
    ~PlaybackWindow() { AfxSetMainWnd(nullptr); }

    // Writes the files (empty names give empty files), reads the folder (below the card) and lists it.
    void open(int model, const QStringList& files, const QByteArray& bytes = {},
              const QList<QPair<QString, QByteArray>>& extra = {}, const QString& folder = {})
    {
        for (const QString& f : files)
            card.write(f, bytes);
        for (const auto& [name, content] : extra)
            card.write(name, content);
        showSource(*dlg, card.path() + "/" + folder, card.path() + "/", model);
        windowState(*dlg).panes.SetViewMode(IsTwoChannelSource(model, -1) ? VIEW_BOTH : VIEW_FRONT);
        g_IsPlaying = FALSE;
        windowState(*dlg).panes.SetRateChangePending(FALSE);
        engine.calls.clear();
    }
    CSkinListCtrl* list() const
    {
        return IsTwoChannelSource(g_ModelCode, g_ChannelCode) ? windowControl<CSkinListCtrl>(*dlg, 196)
                                                              : windowControl<CSkinListCtrl>(*dlg, 195);
    }
    QString path(const QString& name) const { return card.file(name); }
    // Which of the front pane, rear pane, front and rear placeholder the window shows.
    QString shown() const
    {
        QString s;
        s += windowControl<CPlayWindow>(*dlg, 192)->isHidden() ? '-' : 'F';
        s += windowControl<CPlayWindow>(*dlg, 193)->isHidden() ? '-' : 'R';
        s += windowControl<CPlayWindowEmpty>(*dlg, 194)->isHidden() ? '-' : 'f';
        s += windowControl<CPlayWindowEmpty>(*dlg, 197)->isHidden() ? '-' : 'r';
        return s;
    }
    QStringList opens() const { return engine.calls.filter("Open("); }
};
