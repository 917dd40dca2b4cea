#include "platform/RemovableVolumes.h"

namespace {
VolumeRoots& roots()
{
    static VolumeRoots r;
    return r;
}
}  // namespace

void setVolumeRoots(const VolumeRoots& r) { roots() = r; }
VolumeRoots volumeRoots() { return roots(); }
QList<MountedVolume> mountedVolumes() { return {}; }
QList<MountedVolume> removableVolumes() { return {}; }
bool volumeOfPath(const QString&, MountedVolume*) { return false; }
bool isRemovableBlockDevice(const QString&) { return false; }
QString volumeLabelOfDevice(const QString&) { return {}; }
QString volumeDisplayName(const MountedVolume& v) { return v.label + " (" + v.mountRoot + ")"; }
QString decodeMountInfoField(const QByteArray& field) { return QString::fromUtf8(field); }
QString decodeLabelName(const QString& name) { return name; }
