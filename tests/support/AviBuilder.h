#pragma once
// Builds small AVI files byte by byte: a header in the usual layout (avih, one strl per stream with
// strh, strf and an index placeholder, an odml list), a movi list of the chunks given, and an idx1.

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace kcvtest {

class AviBuilder {
public:
    struct Chunk {
        QByteArray id;          // "00dc"
        QByteArray data;        // written as is, padded to even
        qint64 sizeField = -1;  // the size to write when it must differ from data.size()
    };

    // A video stream with the given compression FourCC (stream 00 when added first).
    AviBuilder& video(const QByteArray& fourcc);
    // A PCM stream: nBlockAlign bytes per sample frame, also the strh sample size.
    AviBuilder& audio(int blockAlign = 2, int rate = 8000);
    AviBuilder& chunk(const QByteArray& id, const QByteArray& data);
    AviBuilder& chunkWithSize(const QByteArray& id, const QByteArray& data, qint64 sizeField);
    // Raw bytes inside movi (a LIST, JUNK, an ix## chunk, garbage).
    AviBuilder& raw(const QByteArray& bytes);
    AviBuilder& withIndex(bool on);
    // Flags every idx1 entry carries besides the key-frame flag: 0x02 as some muxers write.
    AviBuilder& indexFlags(quint32 flags);

    QByteArray build() const;
    // File offset of the movi FourCC in what build() returns.
    qint64 moviOffset() const;
    // File offsets of the chunks in the order given (raw pieces are not counted).
    QList<qint64> chunkOffsets() const;

    static QByteArray le32(quint32 v);
    static QByteArray le16(quint16 v);
    static QByteArray chunkBytes(const QByteArray& id, const QByteArray& data);
    static QByteArray listBytes(const QByteArray& type, const QByteArray& content);
    // A stand-in recording the player opens without offering a repair (RIFF, its size, "AVI "),
    // then tag, so that tests can tell files apart.
    static QByteArray intactHeader(const QByteArray& tag = {});

private:
    struct Stream {
        bool isVideo;
        QByteArray fourcc;
        int blockAlign;
        int rate;
    };
    struct Piece {
        bool isChunk;
        Chunk chunk;
        QByteArray raw;
    };
    QByteArray header() const;
    QByteArray movi(QList<qint64>* offsets, QByteArray* index) const;

    QList<Stream> m_streams;
    QList<Piece> m_pieces;
    bool m_index = true;
    quint32 m_indexFlags = 0;
};

}  // namespace kcvtest
