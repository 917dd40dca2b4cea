#pragma once
// Whether a video frame's bytes decode as the codec wrote them. Where a chunk's end does not meet the
// next header, its bytes alone tell whether bytes were put inside it or behind it: the codec's
// decoder finds a frame that holds foreign bytes, or lacks its own last bytes, broken. Only the
// codecs cameras record (H.264, MPEG-4 Part 2) are asked; every other codec, and a frame the decoder
// cannot judge, is Unknown.

#include <QtCore/QByteArray>

class FrameProbe {
public:
    enum class Verdict {
        Whole,    // it decodes with no error
        Broken,   // the decoder met bytes that are no part of this frame, or ran out of them
        Unknown,  // no decoder for the codec, or the frame in front of it does not decode either
    };

    // compression: the stream format's four-character code; format: the strf's bytes, whose part
    // behind the 40-byte picture header is the codec's own set-up (parameter sets, object layer).
    FrameProbe(const char compression[4], const QByteArray& format);

    // Whether a decoder of the codec is at hand: without one every verdict is Unknown.
    bool available() const { return m_codec != nullptr; }

    // Decodes keyFrame (the stream's last key frame kept, which sets up the decoder and is the picture
    // a frame that is none refers to; empty where frame is a key frame itself), then frame.
    Verdict judge(const QByteArray& keyFrame, const QByteArray& frame) const;

private:
    const void* m_codec = nullptr;
    QByteArray m_extradata;
    int m_width = 0;
    int m_height = 0;
};
