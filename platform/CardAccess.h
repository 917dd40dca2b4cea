#pragma once
// The SD card dialog's one door to a card: which block device holds a mount, pinning a volume behind
// the removable-device guard, unmounting and mounting it, re-reading it after a format, descriptors of
// device nodes the user may not open, and the file-system check. A normal desktop user reaches a card
// through the desktop's disk service; root, or a user with rights on the node, reaches it directly.
// The raw layer and the card jobs ask the installed access for a descriptor only when the system
// refused them one for lack of rights, and check what they get as their own.

#include "platform/VolumeGuard.h"
#include "platform/VolumeRef.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class CardAccess {
public:
    enum Status {
        Done = 0,
        NotAuthorized,   // the user refused or may not
        Busy,            // the volume is in use
        ServiceMissing,  // no disk service to ask
        Failed,
    };
    struct Result {
        Status status = Done;
        QString detail;  // what the service or the system said, for the message
        bool ok() const { return status == Done; }
    };

    virtual ~CardAccess() = default;

    // The kernel name of the block device mounted at root ("sdb1"), empty when none.
    virtual QString deviceOfRoot(const QString& root) = 0;
    // Removable volumes the guard accepts that have no mount, by kernel name.
    virtual QStringList unmountedVolumes() = 0;
    // The volume of a kernel name, pinned; false with the guard's reason when it may not be written.
    virtual bool pin(const QString& deviceName, VolumeRef* ref, QString* why) = 0;

    // Whether this user can read (and with write, write) the volume at all, directly or through the
    // service; asked before anything is copied or changed, so that a refusal changes nothing.
    virtual Result canReach(const VolumeRef& ref, bool write) = 0;
    virtual Result unmount(const VolumeRef& ref) = 0;
    // Mounts the volume; root receives its mount root, ending in '/'.
    virtual Result mount(const VolumeRef& ref, QString* root) = 0;
    // Makes the system read the volume's new file system (label, type) after a raw format.
    virtual Result rescan(const VolumeRef& ref) = 0;
    // A descriptor of the block device with this number, opened read-only or read-write; extraFlags
    // may hold O_EXCL and O_DIRECT. The caller owns the descriptor and must check it.
    virtual Result openDevice(quint64 deviceNumber, bool write, int extraFlags, int* fd) = 0;
    // Checks the unmounted volume's file system without repairing it. The service's own check
    // stands in for a checker that cannot open the node; ServiceMissing where there is none.
    virtual Result check(const VolumeRef& ref, bool* consistent) = 0;
};

// The access the raw layer and the card jobs fall back on; none until the program installs one.
CardAccess* cardAccess();
void setCardAccess(CardAccess* access);

// A descriptor of the pinned device from the installed access, checked like a descriptor of our own:
// a block device with the pinned number (and size, for a volume) that the guard still accepts; of the
// volume, or with wholeDisk of the disk holding it. -1 with the outcome in result when there is no
// access (ServiceMissing), it refuses, or the descriptor is not that device (Failed).
int openPinnedThroughAccess(const VolumeRef& ref, bool wholeDisk, bool write, int extraFlags,
                            CardAccess::Result* result, const DeviceRoots& roots = DeviceRoots());

// The system's access: direct where the user may, else the desktop's disk service (udisks2).
CardAccess* systemCardAccess();
