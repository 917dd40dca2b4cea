/*
 * Drives the desktop disk service by building D-Bus method calls by hand. Every card operation
 * goes through call(), which first finds the block object for the device number and then sends the
 * method to that object with interactive authorization allowed. blockObject() finds the object by
 * listing all block devices through the manager and reading each one's DeviceNumber. wait() sends
 * each message asynchronously and runs a local event loop until the reply or the time-out arrives.
 * resultOfError turns error replies into CardAccess statuses, and mount and openDevice then read
 * their results from the reply's arguments.
 */
#include "platform/UDisks2Client.h"

#include <QtCore/QEventLoop>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVariant>

#include <fcntl.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString kManager = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The service may ask the user for a password.
QVariantMap interactiveOptions()
{
    return {{QStringLiteral("auth.no_user_interaction"), false}};
}

}  // namespace

UDisks2Client::UDisks2Client(const QDBusConnection& bus, int timeoutMs) : m_bus(bus), m_timeoutMs(timeoutMs)
{
}

bool UDisks2Client::isAvailable()
{
    // interface() is null when the bus has no daemon interface, so it is checked before any use.
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // A name owned now counts, and so does one the bus can start on demand, so a service that is
    // not yet running is not taken as missing.
    if (m_bus.interface()->isServiceRegistered(kService))
        return true;
    // This is a blocking call; a failed reply yields an empty list and therefore false.
    return m_bus.interface()->activatableServiceNames().value().contains(kService);
}

QDBusMessage UDisks2Client::wait(const QDBusMessage& message)
{
    // Runs a local event loop instead of blocking, so the calling thread keeps handling its events
    // while the service may be waiting on a password prompt.
    QDBusPendingCall pending = m_bus.asyncCall(message, m_timeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    // The call may already have finished, for example on an immediate local error. The finished
    // signal would then never come again and exec() would not return, so the loop runs only while
    // the call is pending.
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A time-out arrives as an error reply, which callers treat like any other error.
    return watcher.reply();
}

namespace {

// The disk service answers a busy card with its generic failure more often than with its busy error;
// its text then carries what the mount tools said ("target is busy", "Device or resource busy", "is in
// use").
bool saysBusy(const QString& message)
{
    return message.contains(QLatin1String("busy"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("in use"), Qt::CaseInsensitive);
}

}  // namespace

CardAccess::Result UDisks2Client::resultOfError(const QString& errorName, const QString& message)
{
    // Starts as Failed with the service's text. An error with no text carries its name instead,
    // and a reply with neither gives Failed with an empty text.
    CardAccess::Result result{CardAccess::Failed, message.isEmpty() ? errorName : message};
    // The prefix match also takes in every error name that extends NotAuthorized. Denied access, a
    // prompt that is needed and a prompt cancelled by the user are all treated as a refusal.
    if (errorName.startsWith(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
        errorName == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied") ||
        errorName == QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired") ||
        errorName == QStringLiteral("org.freedesktop.UDisks2.Error.Cancelled"))
        result.status = CardAccess::NotAuthorized;
    else if (errorName == QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy") ||
             (errorName == QStringLiteral("org.freedesktop.UDisks2.Error.Failed") && saysBusy(message)))
        result.status = CardAccess::Busy;
    else if (errorName == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
             errorName == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
             errorName == QStringLiteral("org.freedesktop.DBus.Error.NoServer") ||
             errorName == QStringLiteral("org.freedesktop.DBus.Error.Disconnected") ||
             errorName == QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"))
        result.status = CardAccess::ServiceMissing;
    return result;
}

QString UDisks2Client::blockObject(quint64 deviceNumber, CardAccess::Result* error)
{
    // A disconnected bus fails at once with its last error instead of waiting on a call.
    if (!m_bus.isConnected()) {
        *error = {CardAccess::ServiceMissing, m_bus.lastError().message()};
        return QString();
    }
    QDBusMessage list =
        QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetBlockDevices"));
    // GetBlockDevices takes an options map; an empty map asks for the defaults.
    list << QVariantMap();
    const QDBusMessage reply = wait(list);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = resultOfError(reply.errorName(), reply.errorMessage());
        return QString();
    }
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().first());
    // Each device costs a separate Properties.Get round trip through wait(). A device whose number
    // cannot be read is skipped rather than ending the search.
    for (const QDBusObjectPath& path : paths) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(kService, path.path(), kProperties, QStringLiteral("Get"));
        get << kBlock << QStringLiteral("DeviceNumber");
        const QDBusMessage value = wait(get);
        if (value.type() != QDBusMessage::ReplyMessage || value.arguments().isEmpty())
            continue;
        // The value arrives wrapped in a D-Bus variant and is compared as an unsigned 64-bit
        // number.
        const QVariant number = qdbus_cast<QDBusVariant>(value.arguments().first()).variant();
        if (number.toULongLong() == deviceNumber)
            return path.path();
    }
    *error = {CardAccess::Failed, QStringLiteral("the disk service does not know the card")};
    return QString();
}

CardAccess::Result UDisks2Client::call(quint64 deviceNumber, const QString& interface, const QString& method,
                                       const QVariantList& arguments, QDBusMessage* reply)
{
    CardAccess::Result result;
    const QString path = blockObject(deviceNumber, &result);
    // A lookup failure is returned unchanged and reply is left untouched.
    if (path.isEmpty())
        return result;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // Lets the service hold the call for a polkit prompt instead of refusing it at once.
    message.setInteractiveAuthorizationAllowed(true);
    *reply = wait(message);
    if (reply->type() != QDBusMessage::ReplyMessage)
        return resultOfError(reply->errorName(), reply->errorMessage());
    // Success means only that a method return arrived; each caller reads its own results from
    // reply.
    return {};
}

CardAccess::Result UDisks2Client::unmount(quint64 deviceNumber)
{
    // reply stays empty when the lookup fails. Its error name is then empty, so the NotMounted
    // test below cannot hide a lookup failure.
    QDBusMessage reply;
    CardAccess::Result result =
        call(deviceNumber, kFilesystem, QStringLiteral("Unmount"), {interactiveOptions()}, &reply);
    // Unmounted already is what was wanted.
    if (reply.errorName() == QStringLiteral("org.freedesktop.UDisks2.Error.NotMounted"))
        return {};
    return result;
}

CardAccess::Result UDisks2Client::mount(quint64 deviceNumber, QString* mountPath)
{
    QDBusMessage reply;
    CardAccess::Result result =
        call(deviceNumber, kFilesystem, QStringLiteral("Mount"), {interactiveOptions()}, &reply);
    if (!result.ok())
        return result;
    // Mount returns the mount path as its first argument. A slash is added so names can be
    // appended: "/media/u/CARD" becomes "/media/u/CARD/".
    const QString path = reply.arguments().value(0).toString();
    if (path.isEmpty())
        return {CardAccess::Failed, QStringLiteral("the disk service mounted the card nowhere")};
    *mountPath = path.endsWith(u'/') ? path : path + u'/';
    return result;
}

CardAccess::Result UDisks2Client::rescan(quint64 deviceNumber)
{
    QDBusMessage reply;
    return call(deviceNumber, kBlock, QStringLiteral("Rescan"), {interactiveOptions()}, &reply);
}

CardAccess::Result UDisks2Client::openDevice(quint64 deviceNumber, bool write, int flags, int* fd)
{
    *fd = -1;
    QVariantMap options = interactiveOptions();
    // Only O_EXCL and O_DIRECT pass from the caller's flags, and O_CLOEXEC is added. For example,
    // O_EXCL|O_RDWR becomes O_EXCL|O_CLOEXEC, with the access mode sent separately as "r" or "rw".
    options.insert(QStringLiteral("flags"), int((flags & (O_EXCL | O_DIRECT)) | O_CLOEXEC));
    QDBusMessage reply;
    CardAccess::Result result = call(deviceNumber, kBlock, QStringLiteral("OpenDevice"),
                                     {write ? QStringLiteral("rw") : QStringLiteral("r"), options}, &reply);
    if (!result.ok())
        return result;
    const auto passed = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
    // The message keeps its own descriptor; ours must outlive it.
    const int own = passed.isValid() ? ::fcntl(passed.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    // A missing or invalid descriptor, or a failed duplicate, gives Failed with fd still -1.
    if (own < 0)
        return {CardAccess::Failed, QStringLiteral("the disk service passed no descriptor")};
    *fd = own;
    return result;
}

CardAccess::Result UDisks2Client::check(quint64 deviceNumber, bool* consistent)
{
    QDBusMessage reply;
    CardAccess::Result result =
        call(deviceNumber, kFilesystem, QStringLiteral("Check"), {interactiveOptions()}, &reply);
    // consistent is written only on success, from the reply's first argument.
    if (result.ok())
        *consistent = reply.arguments().value(0).toBool();
    return result;
}
