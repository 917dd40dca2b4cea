#pragma once
// The media engine's library, loaded when the first engine is made instead of when the program starts:
// linked, libvlc, its core and what they pull in were mapped and relocated before the first window
// could show, although the engine is only made after that window's first paint. The program therefore
// does not link libvlc; every libvlc function the engine calls is reached through this class. Loading is
// all or nothing: a missing library or function leaves the library unloaded with the loader's reason,
// and the engine then fails to start as when libvlc itself refuses to. The loader searches for the
// library as for any other (a test puts a stand-in first on LD_LIBRARY_PATH).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vlc/vlc.h>

// Every libvlc function CVlcControl calls; a call to another one adds its name here.
#define KCV_VLC_FUNCTIONS(X)             \
    X(libvlc_new)                        \
    X(libvlc_release)                    \
    X(libvlc_errmsg)                     \
    X(libvlc_log_set)                    \
    X(libvlc_log_get_context)            \
    X(libvlc_log_get_object)             \
    X(libvlc_event_attach)               \
    X(libvlc_event_detach)               \
    X(libvlc_media_new_path)             \
    X(libvlc_media_release)              \
    X(libvlc_media_add_option)           \
    X(libvlc_media_get_state)            \
    X(libvlc_media_player_new)           \
    X(libvlc_media_player_release)       \
    X(libvlc_media_player_event_manager) \
    X(libvlc_media_player_set_media)     \
    X(libvlc_media_player_set_xwindow)   \
    X(libvlc_media_player_play)          \
    X(libvlc_media_player_pause)         \
    X(libvlc_media_player_stop)          \
    X(libvlc_media_player_get_state)     \
    X(libvlc_media_player_get_length)    \
    X(libvlc_media_player_get_time)      \
    X(libvlc_media_player_set_time)      \
    X(libvlc_media_player_set_rate)      \
    X(libvlc_media_player_has_vout)      \
    X(libvlc_audio_output_set)           \
    X(libvlc_audio_set_volume)           \
    X(libvlc_video_set_mouse_input)      \
    X(libvlc_video_set_key_input)        \
    X(libvlc_video_get_size)             \
    X(libvlc_video_set_adjust_float)     \
    X(libvlc_video_set_crop_geometry)    \
    X(libvlc_video_take_snapshot)

class VlcLibrary {
public:
    // libvlc 3 by the name the dynamic loader knows it; it loads its own core and plugins.
    static constexpr char kFileName[] = "libvlc.so.5";

    // The program's library: loaded by the first call, from whichever thread, once; kept to the end
    // (the engine's threads and plugins live in it).
    static const VlcLibrary& shared();

    // Loads fileName (a name the loader searches for, or a path) and resolves every function.
    explicit VlcLibrary(const char* fileName);
    VlcLibrary(const VlcLibrary&) = delete;
    VlcLibrary& operator=(const VlcLibrary&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    // Why the library could not be loaded, in the loader's words; empty when it is loaded.
    const QByteArray& error() const { return m_error; }
    // The name or path it was asked for.
    const QByteArray& fileName() const { return m_fileName; }
    // The first function the library lacked; empty when the library itself could not be loaded.
    const QByteArray& missingFunction() const { return m_missingFunction; }
    // The folder the library's core looks in for its plugins: "vlc/plugins" beside the file that was
    // loaded (empty unless loaded). The engine starts with no plugin at all only to fail.
    const QString& pluginFolder() const { return m_pluginFolder; }

    // The functions, named as libvlc names them so that each call reads as the library's own; all
    // null unless the library is loaded.
#define KCV_VLC_POINTER(name) decltype(&::name) name = nullptr;
    KCV_VLC_FUNCTIONS(KCV_VLC_POINTER)
#undef KCV_VLC_POINTER

private:
    void* m_handle = nullptr;
    QByteArray m_error;
    QByteArray m_fileName;
    QByteArray m_missingFunction;
    QString m_pluginFolder;
};
