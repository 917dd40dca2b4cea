/*
 * Loads libavcodec and libavutil by soname the first time shared() is called, then looks up one
 * function pointer for each name in the two X-macro lists. If a library fails to open or any
 * symbol is missing, every pointer is set back to null and the opened handles are closed, so
 * loaded() is all or nothing.
 */
#include "telemetry/CodecLibrary.h"

#include <dlfcn.h>

#include <type_traits>

#define KCV_SONAME(lib, major) KCV_SONAME_(lib, major)
// The two-step macro lets the version macros expand before # turns them into text, so a major of
// 60 gives "libavcodec.so.60" and not the macro's name.
#define KCV_SONAME_(lib, major) "lib" #lib ".so." #major

const CodecLibrary& CodecLibrary::shared()
{
    // A function-local static is built once, and the language makes its first construction safe
    // against concurrent callers.
    static const CodecLibrary library;
    return library;
}

CodecLibrary::CodecLibrary()
{
    // Kept to their own symbols; a media engine in the same process that loaded them already shares
    // them.
    void* codec = dlopen(KCV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* util = dlopen(KCV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    bool all = codec && util;
    const auto resolve = [&](void* handle, auto& function, const char* name) {
        // Once one lookup has failed, the later ones are skipped and all stays false.
        if (all)
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        all = all && function;
    };
#define KCV_CODEC_RESOLVE(name) resolve(codec, name, #name);
    KCV_CODEC_FUNCTIONS(KCV_CODEC_RESOLVE)
#undef KCV_CODEC_RESOLVE
#define KCV_UTIL_RESOLVE(name) resolve(util, name, #name);
    KCV_UTIL_FUNCTIONS(KCV_UTIL_RESOLVE)
#undef KCV_UTIL_RESOLVE
    m_loaded = all;
    if (!all) {
#define KCV_CODEC_CLEAR(name) name = nullptr;
        KCV_CODEC_FUNCTIONS(KCV_CODEC_CLEAR)
        KCV_UTIL_FUNCTIONS(KCV_CODEC_CLEAR)
#undef KCV_CODEC_CLEAR
        if (codec)
            dlclose(codec);
        if (util)
            dlclose(util);
    }
}
