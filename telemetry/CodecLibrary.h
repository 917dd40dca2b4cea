#pragma once
// The system's libavcodec and libavutil, loaded when the first frame is asked about rather than with
// the program: most repairs never ask, and a program that links them pays for loading them and every
// library they link at each start. The sonames are those of the headers the repair was built with.

extern "C" {
#include <libavcodec/avcodec.h>
}

#define KCV_CODEC_FUNCTIONS(X) \
    X(avcodec_find_decoder)    \
    X(avcodec_alloc_context3)  \
    X(avcodec_free_context)    \
    X(avcodec_open2)           \
    X(avcodec_send_packet)     \
    X(avcodec_receive_frame)   \
    X(av_packet_alloc)         \
    X(av_packet_free)          \
    X(av_new_packet)           \
    X(av_packet_unref)

#define KCV_UTIL_FUNCTIONS(X) \
    X(av_frame_alloc)         \
    X(av_frame_free)          \
    X(av_frame_unref)         \
    X(av_mallocz)

class CodecLibrary {
public:
    // Loaded on the first call, from any thread; never unloaded.
    static const CodecLibrary& shared();

    // Every function below is there, or none is.
    bool loaded() const { return m_loaded; }

#define KCV_CODEC_MEMBER(name) decltype(&::name) name = nullptr;
    KCV_CODEC_FUNCTIONS(KCV_CODEC_MEMBER)
    KCV_UTIL_FUNCTIONS(KCV_CODEC_MEMBER)
#undef KCV_CODEC_MEMBER

private:
    CodecLibrary();
    bool m_loaded = false;
};
