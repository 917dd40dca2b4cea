#pragma once
// The desktop's disk service (udisks2) over D-Bus: the block object of a device number, and the
// unmount, mount, check, rescan and open-device calls a card needs. Every call waits with the event
// loop running, allows the service to ask the user for a password (polkit), and has a long time-out
// so that a prompt left open for a while is not taken for a failure.

#include "platform/CardAccess.h"

#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

class UDisks2Client {
public:
    static constexpr int kCallTimeoutMs = 10 * 60 * 1000;

    explicit UDisks2Client(const QDBusConnection& bus, int timeoutMs = kCallTimeoutMs);

    // Connected and the service's name is owned or can be started.
    bool isAvailable();

    // The object path of the block device with this device number; empty with the reason in error.
    QString blockObject(quint64 deviceNumber, CardAccess::Result* error);

    CardAccess::Result unmount(quint64 deviceNumber);
    CardAccess::Result mount(quint64 deviceNumber, QString* mountPath);
    CardAccess::Result rescan(quint64 deviceNumber);
    // mode "r" or "rw"; flags a subset of O_EXCL, O_DIRECT (O_CLOEXEC is always added). fd receives
    // a descriptor of our own (the caller closes it).
    CardAccess::Result openDevice(quint64 deviceNumber, bool write, int flags, int* fd);
    CardAccess::Result check(quint64 deviceNumber, bool* consistent);

    // What an error reply means for the caller.
    static CardAccess::Result resultOfError(const QString& errorName, const QString& message);

private:
    CardAccess::Result call(quint64 deviceNumber, const QString& interface, const QString& method,
                            const QVariantList& arguments, QDBusMessage* reply);
    QDBusMessage wait(const QDBusMessage& message);

    QDBusConnection m_bus;
    int m_timeoutMs;
};
