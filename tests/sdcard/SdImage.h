#pragma once
// A hand-made FAT32 boot sector for the read-test images.

#include <QtCore/QByteArray>

namespace sdimage {

// A FAT32 boot sector whose data area holds `clusters` clusters of `perCluster` 512-byte sectors.
inline QByteArray fat32BootSector(quint32 clusters, quint8 perCluster)
{
    QByteArray b(512, '\0');
    auto put = [&](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const quint32 fatSize = (clusters + 2) * 4 / 512 + 1;
    put(11, 512, 2);
    put(13, perCluster, 1);
    put(14, 32, 2);
    put(16, 2, 1);
    put(32, 32 + 2 * fatSize + clusters * perCluster, 4);
    put(36, fatSize, 4);
    put(510, 0xAA55, 2);
    return b;
}

}  // namespace sdimage
