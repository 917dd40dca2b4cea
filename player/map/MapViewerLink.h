#pragma once
// The player's side of the outside map viewer: finding its window, feeding it positions, closing it
// and starting its launcher. The viewer's folder is the setting "MapViewerFolder" under the player's
// key, by default "KSV_MapViewer/" beside the player, where the build and the install put the launcher
// "Geolaunch"; the user adds the outside viewer there.

#include "platform/CopyDataTarget.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <memory>

inline constexpr const char* kMapViewerFolderValueName = "MapViewerFolder";
inline constexpr const char* kDefaultMapViewerFolderName = "KSV_MapViewer";
inline constexpr const char* kMapViewerLauncherName = "Geolaunch";
// The outside viewer's program, which the launcher starts from its own folder.
inline constexpr const char* kMapViewerProgramName = "KSV_MapViewer";

// The viewer's folder from the setting, else the default (ending in "/").
QString MapViewerFolder();

class MapViewerLink {
public:
    // Looks for the viewer's window now and keeps what was found (nothing when it is absent).
    bool Search();
    bool IsFound() const { return m_pMapViewerWnd != nullptr; }
    // Forgets the window found last.
    void Clear() { m_pMapViewerWnd.reset(); }

    // Send to the window found last; FALSE when none was found or the message did not go out.
    BOOL SendPosition(double latitude, double longitude);
    BOOL SendClose();

    // Runs "<viewer folder>/Geolaunch" without arguments to its end, the window serving its events
    // meanwhile; the launcher starts the viewer detached and ends at once, without waiting for its
    // window. FALSE when the launcher could not be started or said that the viewer could not (its exit
    // code), so that nobody waits for a window that will not come.
    static BOOL StartLauncher();

private:
    std::unique_ptr<CopyDataTarget> m_pMapViewerWnd;
};
