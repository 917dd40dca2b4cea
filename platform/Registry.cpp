#include "platform/Registry.h"

QString registryIniPath() { return {}; }
BOOL RegSetString(const QString&, const QString&, const QString&) { return FALSE; }
BOOL RegGetString(const QString&, const QString&, QString&) { return FALSE; }
BOOL RegSetDword(const QString&, const QString&, DWORD) { return FALSE; }
BOOL RegGetDword(const QString&, const QString&, DWORD*) { return FALSE; }
