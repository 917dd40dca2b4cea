#include "platform/ui/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace {

bool namesCacheFolder(FcConfig* config)
{
    FcStrList* const folders = FcConfigGetCacheDirs(config);
    if (!folders)
        return false;
    const bool named = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return named;
}

}  // namespace

void loadFontConfiguration()
{
    FcConfig* const config = FcConfigCreate();
    if (!config)
        return;
    // The file fontconfig itself would load (FONTCONFIG_FILE, or its fonts.conf), with what it includes;
    // fontconfig falls back on a built-in configuration of its own when that fails, and names a cache
    // folder when the configuration names none, so both are left to it.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && namesCacheFolder(config) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
}
