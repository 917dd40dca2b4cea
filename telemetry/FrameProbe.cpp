/*
 * Decides whether one video frame's bytes decode cleanly by running it through an FFmpeg decoder
 * reached via CodecLibrary. The constructor maps the stream's four-character code to an H.264 or
 * MPEG-4 decoder and keeps the picture size and codec set-up bytes from the format; judge then
 * opens a new decoder context on each call, feeds the key frame first when one is given, then the
 * frame, and reads the decoder's error flags. Every failure to allocate, open or decode the
 * reference turns into Unknown rather than Broken.
 */
#include "telemetry/FrameProbe.h"

#include "common/AviChunks.h"
#include "telemetry/CodecLibrary.h"

#include <QtCore/QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The codecs asked, by the four-character codes their AVI streams carry (in capitals).
AVCodecID codecOf(const char* fourcc)
{
    // The table holds capitals only, so the code is compared through this converted copy; any code
    // not listed yields AV_CODEC_ID_NONE.
    char c[4];
    avi::upperFourCc(fourcc, c);
    static const struct {
        const char* code;
        AVCodecID id;
    } known[] = {
        {"H264", AV_CODEC_ID_H264},  {"X264", AV_CODEC_ID_H264},  {"AVC1", AV_CODEC_ID_H264},
        {"DAVC", AV_CODEC_ID_H264},  {"XVID", AV_CODEC_ID_MPEG4}, {"DIVX", AV_CODEC_ID_MPEG4},
        {"DX50", AV_CODEC_ID_MPEG4}, {"FMP4", AV_CODEC_ID_MPEG4}, {"MP4V", AV_CODEC_ID_MPEG4},
    };
    for (const auto& k : known)
        if (std::memcmp(c, k.code, 4) == 0)
            return k.id;
    return AV_CODEC_ID_NONE;
}

// The library's free calls take the pointer's address and null it, so each deleter hands over its
// own copy.
struct ContextFree {
    void operator()(AVCodecContext* c) const { CodecLibrary::shared().avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { CodecLibrary::shared().av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { CodecLibrary::shared().av_frame_free(&f); }
};

}  // namespace

FrameProbe::FrameProbe(const char compression[4], const QByteArray& format)
{
    const AVCodecID id = codecOf(compression);
    const CodecLibrary& av = CodecLibrary::shared();
    // Leaving m_codec null here makes available() false and every verdict Unknown.
    if (id == AV_CODEC_ID_NONE || !av.loaded())
        return;
    m_codec = av.avcodec_find_decoder(id);
    // The width and height follow the picture header's 4-byte size field; a negative height (a
    // top-down picture) counts by its magnitude.
    if (format.size() >= 12) {
        m_width = int(qFromLittleEndian<qint32>(format.constData() + 4));
        m_height = std::abs(int(qFromLittleEndian<qint32>(format.constData() + 8)));
    }
    // Bytes past the 40-byte picture header become the decoder's extradata, such as parameter
    // sets.
    if (format.size() > 40)
        m_extradata = format.mid(40);
}

FrameProbe::Verdict FrameProbe::judge(const QByteArray& keyFrame, const QByteArray& frame) const
{
    if (!m_codec || frame.isEmpty())
        return Verdict::Unknown;
    const auto* codec = static_cast<const AVCodec*>(m_codec);
    const CodecLibrary& av = CodecLibrary::shared();
    std::unique_ptr<AVCodecContext, ContextFree> context(av.avcodec_alloc_context3(codec));
    std::unique_ptr<AVPacket, PacketFree> packet(av.av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> picture(av.av_frame_alloc());
    if (!context || !packet || !picture)
        return Verdict::Unknown;
    AVCodecContext* c = context.get();
    c->thread_count = 1;
    // A size of 0 or above 16384 is given as 0, leaving the decoder to take the size from the
    // bitstream.
    c->width = m_width > 0 && m_width <= 16384 ? m_width : 0;
    c->height = m_height > 0 && m_height <= 16384 ? m_height : 0;
    // A frame whose last macroblock is decoded with bits left over, or that runs out of bits before
    // it, is broken: bytes put inside it decode as some picture often enough.
    c->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_AGGRESSIVE;
    // What the decoder says of a broken frame is the verdict, not a message for the user.
    c->log_level_offset = AV_LOG_TRACE - AV_LOG_PANIC;
    if (!m_extradata.isEmpty()) {
        // Allocated zeroed with the input padding, because the decoder may read past
        // extradata_size.
        c->extradata =
            static_cast<uint8_t*>(av.av_mallocz(size_t(m_extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!c->extradata)
            return Verdict::Unknown;
        std::memcpy(c->extradata, m_extradata.constData(), size_t(m_extradata.size()));
        c->extradata_size = int(m_extradata.size());
    }
    if (av.avcodec_open2(c, codec, nullptr) < 0)
        return Verdict::Unknown;

    // Each frame goes in as one packet, numbered by its pts: 0 the key frame, 1 the frame judged.
    bool keyBroken = false;
    bool broken = false;
    bool judged = false;
    const auto drain = [&] {
        for (;;) {
            const int r = av.avcodec_receive_frame(c, picture.get());
            if (r < 0)
                return;
            const bool bad = picture->decode_error_flags != 0 || (picture->flags & AV_FRAME_FLAG_CORRUPT);
            // Pts 1 marks the judged frame; any other picture comes from the key frame.
            if (picture->pts == 1) {
                judged = true;
                broken = broken || bad;
            } else {
                keyBroken = keyBroken || bad;
            }
            av.av_frame_unref(picture.get());
        }
    };
    const auto send = [&](const QByteArray& bytes, int64_t pts) {
        // The decoder reads up to its padding past the end.
        if (av.av_new_packet(packet.get(), int(bytes.size())) < 0)
            return AVERROR(ENOMEM);
        std::memcpy(packet->data, bytes.constData(), size_t(bytes.size()));
        packet->pts = pts;
        const int r = av.avcodec_send_packet(c, packet.get());
        av.av_packet_unref(packet.get());
        drain();
        return r;
    };
    if (!keyFrame.isEmpty()) {
        const int r = send(keyFrame, 0);
        if (r == AVERROR(ENOMEM))
            return Verdict::Unknown;
        // A send error counts against the frame it carried, just as a flagged picture does.
        keyBroken = keyBroken || r < 0;
    }
    const int r = send(frame, 1);
    if (r == AVERROR(ENOMEM))
        return Verdict::Unknown;
    broken = broken || r < 0;
    // The empty packet flushes the decoder, so a picture it held back for reordering still reaches
    // drain.
    av.avcodec_send_packet(c, nullptr);
    drain();
    // A broken reference says nothing of the frame: for example a clean key frame and a frame with
    // decode_error_flags set give Broken, but a failing key frame gives Unknown whatever the frame
    // does.
    if (keyBroken)
        return Verdict::Unknown;
    if (broken)
        return Verdict::Broken;
    // No picture with pts 1 ever came out, so the frame is Unknown rather than Whole.
    return judged ? Verdict::Whole : Verdict::Unknown;
}
