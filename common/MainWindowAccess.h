#pragma once
// What the tools and settings dialogs read and write on the player's main window: the two save
// folders, the size of the card's settings file and the size the open model expects, and the two
// snapshot files. The main window registers itself; libraries below the player reach it only
// through GetMainWindowAccess(), which is null while none is registered (a tool run alone, a test
// without a fake), so callers skip what needs it.

#include <QtCore/QString>

class MainWindowAccess {
public:
    virtual ~MainWindowAccess() = default;

    // Save folder of the HD models (ends in "VU-VOVEREVO/") and of codes 101 and 102 ("DU DOZ/").
    virtual QString GetSavePathHD() const = 0;
    virtual void SetSavePathHD(const QString& path) = 0;
    virtual QString GetSavePathVGA() const = 0;
    virtual void SetSavePathVGA(const QString& path) = 0;

    // Size of the card's settings file and the size expected for g_ModelCode; 0 when unknown.
    virtual int GetSetupFileSize() const = 0;
    virtual void SetSetupFileSize(int bytes) = 0;
    virtual int GetSetupRecordSize() const = 0;
    virtual void SetSetupRecordSize(int bytes) = 0;

    // The snapshot pictures of the front and the rear channel.
    virtual QString GetSnapshotFront() const = 0;
    virtual QString GetSnapshotRear() const = 0;
};

// The registered main window, or null.
MainWindowAccess* GetMainWindowAccess();
// Registers the main window (null unregisters); the caller keeps it alive while registered.
void SetMainWindowAccess(MainWindowAccess* access);
