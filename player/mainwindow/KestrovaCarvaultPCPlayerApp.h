#pragma once
// The player's process frame: country and UI language at construction, then the main window's modal
// life in InitInstance, then ExitInstance.

#include "platform/WinTypes.h"

#include <QtCore/QLocale>

#include <functional>

class QDialog;

class CKestrovaCarvaultPCPlayerApp {
public:
    // Country code and UI language from the system's locale and message language.
    CKestrovaCarvaultPCPlayerApp();
    // The same from a given locale (tests).
    explicit CKestrovaCarvaultPCPlayerApp(const QLocale& systemLocale);

    // Needs a QApplication. Runs the main window to its end; returns FALSE, since the main window's
    // modal life is the program's life and no message loop of the application's own follows.
    BOOL InitInstance();
    int ExitInstance();

    int exitInstanceCount() const { return m_ExitInstanceCount; }

private:
    void ForceEnglishUiLanguage();
    void SetBrowserEmulation();

    int m_ExitInstanceCount = 0;
};
