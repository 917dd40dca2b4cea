#pragma once
// The machine's own card access: the guard and the kernel's names for pinning, the desktop's disk
// service (udisks2 on the system bus) for mounts, descriptors and the check. Without the service,
// root or a user with rights on the device node still unmounts through umount and opens the node
// directly; what needs the service then says so.

#include "platform/CardAccess.h"
#include "platform/UDisks2Client.h"

#include <memory>

class SystemCardAccess : public CardAccess {
public:
    // client: the service to ask; the system bus's when null.
    explicit SystemCardAccess(std::unique_ptr<UDisks2Client> client = {},
                              const DeviceRoots& roots = DeviceRoots());
    ~SystemCardAccess() override;

    QString deviceOfRoot(const QString& root) override;
    QStringList unmountedVolumes() override;
    bool pin(const QString& deviceName, VolumeRef* ref, QString* why) override;
    Result canReach(const VolumeRef& ref, bool write) override;
    Result unmount(const VolumeRef& ref) override;
    Result mount(const VolumeRef& ref, QString* root) override;
    Result rescan(const VolumeRef& ref) override;
    Result openDevice(quint64 deviceNumber, bool write, int extraFlags, int* fd) override;
    Result check(const VolumeRef& ref, bool* consistent) override;

private:
    UDisks2Client* service();

    std::unique_ptr<UDisks2Client> m_client;
    DeviceRoots m_roots;
};
