/*
 * Implements CardAccess for the machine itself. Volume names and pinning come from the kernel's
 * block-device listings under the DeviceRoots, while mount, descriptor, check and rescan requests
 * go to the disk service through a UDisks2Client. service() is the one gate to that client: it
 * creates the client on first use and hands it out only while the service is available, so each
 * operation either falls back or answers ServiceMissing. Only unmount has a real fallback: it runs
 * umount on each mount root, then reads the mount table again to judge the outcome.
 */
#include "platform/SystemCardAccess.h"

#include "platform/ProcessRunner.h"
#include "platform/RemovableVolumes.h"
#include "platform/UDisks2Client.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <unistd.h>

namespace {

const QString kUmount = QStringLiteral("/usr/bin/umount");

// Matches mounted volumes by the file name of their device path, so "/dev/sdb1" counts for a ref
// named "sdb1". A volume mounted in several places yields every one of its roots.
QStringList mountRootsOf(const VolumeRef& ref)
{
    QStringList roots;
    for (const MountedVolume& m : mountedVolumes()) {
        if (QFileInfo(m.device).fileName() == ref.name)
            roots << m.mountRoot;
    }
    return roots;
}

}  // namespace

// Here rather than beside cardAccess(): a program that opens only image files then needs no disk service.
CardAccess* systemCardAccess()
{
    // One instance for the program, built on first call without a client, so the bus is first
    // contacted only when service() runs.
    static SystemCardAccess access;
    return &access;
}

SystemCardAccess::SystemCardAccess(std::unique_ptr<UDisks2Client> client, const DeviceRoots& roots)
    : m_client(std::move(client)), m_roots(roots)
{
}

SystemCardAccess::~SystemCardAccess() = default;

UDisks2Client* SystemCardAccess::service()
{
    // The client is built lazily only when none was passed to the constructor; a passed-in client
    // is kept as given.
    if (!m_client)
        m_client = std::make_unique<UDisks2Client>(QDBusConnection::systemBus());
    // The client is kept even when unavailable, and availability is asked again on every call, so
    // a service that starts later is still found.
    return m_client->isAvailable() ? m_client.get() : nullptr;
}

QString SystemCardAccess::deviceOfRoot(const QString& root)
{
    return BlockDeviceOfMountRoot(root, m_roots);
}

QStringList SystemCardAccess::unmountedVolumes()
{
    QStringList mounted;
    // Reduced to basenames so they compare directly with the kernel names listed under
    // class/block.
    for (const MountedVolume& m : mountedVolumes())
        mounted << QFileInfo(m.device).fileName();
    QStringList names;
    const QStringList all =
        QDir(m_roots.sys + QStringLiteral("/class/block"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : all) {
        // A volume qualifies only when nothing is mounted from it and IsFormattableVolume accepts
        // it.
        if (!mounted.contains(name) && IsFormattableVolume(name, m_roots))
            names << name;
    }
    return names;
}

bool SystemCardAccess::pin(const QString& deviceName, VolumeRef* ref, QString* why)
{
    return PinVolume(deviceName, ref, why, m_roots);
}

CardAccess::Result SystemCardAccess::canReach(const VolumeRef& ref, bool write)
{
    // Only device refs are checked here; every other kind passes.
    if (ref.kind != VolumeRef::Kind::Device)
        return {};
    // Direct rights on the node (read, plus write when asked) are enough without any bus traffic.
    // Otherwise the service must be there to act for the user.
    if (::access(QFile::encodeName(ref.path).constData(), write ? R_OK | W_OK : R_OK) == 0)
        return {};
    if (service())
        return {};
    return {ServiceMissing, QStringLiteral("no rights on %1 and no disk service").arg(ref.path)};
}

CardAccess::Result SystemCardAccess::unmount(const VolumeRef& ref)
{
    if (UDisks2Client* client = service())
        return client->unmount(ref.deviceNumber);
    // Without the service only root, or whoever the system lets, can unmount: as an outside program
    // with the mount root as its only argument.
    for (const QString& root : mountRootsOf(ref)) {
        // A tool that cannot be started aborts at once. A umount that starts but fails is not
        // checked here; the recount below catches it.
        QString output;
        if (!RunProcess(output, kUmount, {root}, TRUE))
            return {ServiceMissing, QStringLiteral("%1 could not be started").arg(kUmount)};
    }
    // The fallback is judged only by what is still mounted. If any root is left, for example one
    // that umount refused, the first such root is reported.
    const QStringList left = mountRootsOf(ref);
    if (!left.isEmpty())
        return {ServiceMissing, QStringLiteral("%1 is still mounted at %2").arg(ref.path, left.first())};
    return {};
}

CardAccess::Result SystemCardAccess::mount(const VolumeRef& ref, QString* root)
{
    if (UDisks2Client* client = service())
        return client->mount(ref.deviceNumber, root);
    // There is no mount fallback; without the service the result is ServiceMissing with an empty
    // text, as for openDevice and check below.
    return {ServiceMissing, QString()};
}

CardAccess::Result SystemCardAccess::rescan(const VolumeRef& ref)
{
    if (UDisks2Client* client = service())
        return client->rescan(ref.deviceNumber);
    // The kernel reports the change itself when the exclusive descriptor is closed.
    return {};
}

CardAccess::Result SystemCardAccess::openDevice(quint64 deviceNumber, bool write, int extraFlags, int* fd)
{
    if (UDisks2Client* client = service())
        return client->openDevice(deviceNumber, write, extraFlags, fd);
    return {ServiceMissing, QString()};
}

CardAccess::Result SystemCardAccess::check(const VolumeRef& ref, bool* consistent)
{
    if (UDisks2Client* client = service())
        return client->check(ref.deviceNumber, consistent);
    return {ServiceMissing, QString()};
}
