#include "platform/StandardFolders.h"

QString desktopFolder() { return {}; }
QString appDataFolder() { return {}; }
QString programFolder() { return {}; }
