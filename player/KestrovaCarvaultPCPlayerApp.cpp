#include "player/KestrovaCarvaultPCPlayerApp.h"

CKestrovaCarvaultPCPlayerApp::CKestrovaCarvaultPCPlayerApp() : CKestrovaCarvaultPCPlayerApp(QLocale::system()) {}
CKestrovaCarvaultPCPlayerApp::CKestrovaCarvaultPCPlayerApp(const QLocale&) {}
BOOL CKestrovaCarvaultPCPlayerApp::InitInstance() { return FALSE; }
int CKestrovaCarvaultPCPlayerApp::ExitInstance() { ++m_ExitInstanceCount; return 0; }
void CKestrovaCarvaultPCPlayerApp::ForceEnglishUiLanguage() {}
void CKestrovaCarvaultPCPlayerApp::SetBrowserEmulation() {}
