#pragma once
// The main window offscreen over a fake media engine, with recorders for the services a test watches:
// the process runner, the sleeper and the update check.

#include "common/ProgramState.h"
#include "platform/ui/WinMessage.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"
#include "skin/SkinPalette.h"
#include "support/FakeMediaEngine.h"

#include <QtCore/QCoreApplication>

#include <functional>
#include <memory>

struct PlayerHarness {
    struct Run {
        QString program;
        QStringList arguments;
        BOOL wait = FALSE;
    };

    // engine: a fake of the test's own (kept by the caller), else one of the harness's.
    explicit PlayerHarness(kcvtest::FakeMediaEngine* custom = nullptr,
                           const std::function<void(PlayerServices&)>& tweak = {})
        : ownEngine(custom ? nullptr : std::make_unique<kcvtest::FakeMediaEngine>()),
          engine(custom ? *custom : *ownEngine)
    {
        services = QuietPlayerServices(&engine);
        services.createMedia = [this] {
            engine.calls << "Create";
            return TRUE;
        };
        services.performanceWarning = [](QString& text) { text.clear(); };
        services.runProcess = [this](QString& output, const QString& program, const QStringList& arguments,
                                     BOOL wait) {
            output.clear();
            runs.append(Run{program, arguments, wait});
            return runResult;
        };
        services.sleepMs = [this](int ms) {
            sleeps.append(ms);
            if (duringSleep)
                duringSleep();
        };
        if (tweak)
            tweak(services);
        SetUiFace(g_CountryCode);
        dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
        AfxSetMainWnd(dlg.get());
        dlg->show();
        QCoreApplication::processEvents();
    }
    ~PlayerHarness() { AfxSetMainWnd(nullptr); }

    QWidget* item(int id) const { return dlg->GetDlgItem(id); }
    // Shown as far as the window's own calls go (the window itself may be hidden by now).
    bool shown(int id) const { return !item(id)->isHidden(); }
    void tick(UINT_PTR timer) { dlg->WindowProc(WM_TIMER, WPARAM(timer), 0); }
    void notify(int code, LPARAM value)
    {
        PostMessage(dlg.get(), WM_USER, WPARAM(code), value);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<kcvtest::FakeMediaEngine> ownEngine;
    kcvtest::FakeMediaEngine& engine;
    PlayerServices services;
    QList<Run> runs;
    BOOL runResult = TRUE;
    QList<int> sleeps;
    std::function<void()> duringSleep;
    std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> dlg;
};
