/*
 * Tests UDisks2Client and SystemCardAccess against a UDisks2 service program, KCV_UDISKS_STANDIN,
 * run on a private dbus-daemon that PrivateBus starts and tears down. The service logs each call
 * it gets, answers chosen methods with given errors and hands out a plain file for OpenDevice. The
 * checks cover finding a device by its number before every call, the interactive flag of each
 * call, the mapping of service errors to CardAccess outcomes, the refusal of a descriptor that is
 * not the device, and what happens once the service stops.
 */
#include "platform/UDisks2Client.h"

#include "platform/SystemCardAccess.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/sysmacros.h>

using kcvtest::TempDir;

namespace {

// The device number the service answers as sdb1, as the call log below expects.
const quint64 kCard = makedev(8, 17);

// A private message bus and the stand-in service on it; never the system bus.
class PrivateBus {
public:
    // The daemon is a session-type bus listening in the temp folder with a policy that allows any
    // sender, receiver and owner; if it does not start or print its address, bus stays null and
    // the tests stop at their first check.
    explicit PrivateBus(const QStringList& errors = {})
    {
        const QString config = dir.write(
            "bus.conf",
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/><allow user=\"*\"/></policy></busconfig>\n")
                .arg(dir.path())
                .toUtf8());
        daemon.start("/usr/bin/dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000))
            return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The connection name includes the temp folder, so two PrivateBus objects in one process
        // never share a named connection.
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "test-" + dir.path()));
        startService(errors);
    }
    // The service is stopped before the connection is closed and the daemon killed.
    ~PrivateBus()
    {
        stopService();
        if (bus)
            QDBusConnection::disconnectFromBus(bus->name());
        daemon.kill();
        daemon.waitForFinished();
    }
    void startService(const QStringList& errors)
    {
        // The log file collects the calls; the 4096-byte plain file is what OpenDevice hands back,
        // which is why a descriptor check must refuse it.
        QStringList args = {"--address", address,
                            "--log",     dir.file("calls.log"),
                            "--fd-file", dir.write("plain.bin", QByteArray(4096, 'x'))};
        // Each "Method=ErrorName" makes the service answer that method with that error.
        for (const QString& e : errors)
            args << "--error" << e;
        service.start(KCV_UDISKS_STANDIN, args);
        service.waitForStarted();
        QDeadlineTimer deadline(10000);
        // The service may not own its name yet when start returns, so registration is polled every
        // 20 ms for up to 10 seconds.
        while (!deadline.hasExpired() && !bus->interface()->isServiceRegistered("org.freedesktop.UDisks2"))
            QThread::msleep(20);
    }
    void stopService()
    {
        service.kill();
        service.waitForFinished();
    }
    QStringList calls() const
    {
        return QString::fromUtf8(kcvtest::readAll(dir.file("calls.log"))).split('\n', Qt::SkipEmptyParts);
    }

    TempDir dir;
    QProcess daemon;
    QProcess service;
    QString address;
    std::unique_ptr<QDBusConnection> bus;
};

TEST(UDisks2Client, FindsTheCardByDeviceNumberAndCallsItInteractively)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.bus && bus.bus->isConnected()) << bus.address.toStdString();
    UDisks2Client client(*bus.bus, 20000);
    ASSERT_TRUE(client.isAvailable());

    EXPECT_TRUE(client.unmount(kCard).ok());
    QString root;
    EXPECT_TRUE(client.mount(kCard, &root).ok());
    EXPECT_EQ(root, "/media/standin/CARD/");
    EXPECT_TRUE(client.rescan(kCard).ok());
    bool consistent = false;
    EXPECT_TRUE(client.check(kCard, &consistent).ok());
    EXPECT_TRUE(consistent);
    int fd = -1;
    // The client adds O_CLOEXEC to the flags it is given, as the logged flags show.
    EXPECT_TRUE(client.openDevice(kCard, true, O_EXCL, &fd).ok());
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(client.openDevice(kCard, false, O_DIRECT, &fd).ok());
    ::close(fd);
    CardAccess::Result unknown;
    // An unknown device number gives an empty object path and Failed, after one GetBlockDevices
    // call: the last line of the log.
    EXPECT_TRUE(client.blockObject(makedev(8, 99), &unknown).isEmpty());
    EXPECT_EQ(unknown.status, CardAccess::Failed);

    // Every operation is two calls: a non-interactive GetBlockDevices to find the device, then the
    // method with the interactive flag and no_user_interaction=false.
    EXPECT_EQ(
        bus.calls(),
        QStringList({"Manager Manager.GetBlockDevices interactive=0",
                     "sdb1 Filesystem.Unmount interactive=1 no_user_interaction=false",
                     "Manager Manager.GetBlockDevices interactive=0",
                     "sdb1 Filesystem.Mount interactive=1 no_user_interaction=false",
                     "Manager Manager.GetBlockDevices interactive=0",
                     "sdb1 Block.Rescan interactive=1 no_user_interaction=false",
                     "Manager Manager.GetBlockDevices interactive=0",
                     "sdb1 Filesystem.Check interactive=1 no_user_interaction=false",
                     "Manager Manager.GetBlockDevices interactive=0",
                     QString("sdb1 Block.OpenDevice interactive=1 mode=rw flags=%1 no_user_interaction=false")
                         .arg(O_EXCL | O_CLOEXEC),
                     "Manager Manager.GetBlockDevices interactive=0",
                     QString("sdb1 Block.OpenDevice interactive=1 mode=r flags=%1 no_user_interaction=false")
                         .arg(O_DIRECT | O_CLOEXEC),
                     "Manager Manager.GetBlockDevices interactive=0"}));
}

TEST(UDisks2Client, ADescriptorThatIsNoDeviceIsRefused)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.bus && bus.bus->isConnected());
    SystemCardAccess access(std::make_unique<UDisks2Client>(*bus.bus, 20000));
    CardAccess* previous = cardAccess();
    // The access is installed for the process and the previous one put back at the end.
    setCardAccess(&access);
    VolumeRef ref;
    ref.kind = VolumeRef::Kind::Device;
    ref.path = "/dev/sdb1";
    ref.name = "sdb1";
    ref.deviceNumber = kCard;
    ref.sizeSectors = 8;
    CardAccess::Result result;
    EXPECT_EQ(openPinnedThroughAccess(ref, false, true, O_EXCL, &result), -1);
    EXPECT_EQ(result.status, CardAccess::Failed);
    // The descriptor the service gives is of the plain file, so it is refused with a detail that
    // names the device.
    EXPECT_TRUE(result.detail.contains("something other than /dev/sdb1")) << result.detail.toStdString();
    setCardAccess(previous);
}

TEST(UDisks2Client, ErrorsAndAMissingServiceBecomeClearOutcomes)
{
    PrivateBus bus({"Unmount=org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
                    "Mount=org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain",
                    "Rescan=org.freedesktop.UDisks2.Error.DeviceBusy",
                    "Check=org.freedesktop.UDisks2.Error.Failed"});
    ASSERT_TRUE(bus.bus && bus.bus->isConnected());
    UDisks2Client client(*bus.bus, 20000);
    QString root;
    bool consistent = true;
    // Both NotAuthorized errors map to NotAuthorized, DeviceBusy to Busy and Failed to Failed with
    // the service's message as its detail; the mount leaves root empty.
    EXPECT_EQ(client.unmount(kCard).status, CardAccess::NotAuthorized);
    EXPECT_EQ(client.mount(kCard, &root).status, CardAccess::NotAuthorized);
    EXPECT_TRUE(root.isEmpty());
    EXPECT_EQ(client.rescan(kCard).status, CardAccess::Busy);
    const CardAccess::Result failed = client.check(kCard, &consistent);
    EXPECT_EQ(failed.status, CardAccess::Failed);
    EXPECT_EQ(failed.detail, "refused by the stand-in");

    // After the service stops, every outcome is ServiceMissing, for the old client and for a new
    // SystemCardAccess alike, even for an empty VolumeRef.
    bus.stopService();
    EXPECT_FALSE(client.isAvailable());
    EXPECT_EQ(client.unmount(kCard).status, CardAccess::ServiceMissing);
    SystemCardAccess access(std::make_unique<UDisks2Client>(*bus.bus, 20000));
    int fd = -1;
    EXPECT_EQ(access.openDevice(kCard, true, O_EXCL, &fd).status, CardAccess::ServiceMissing);
    EXPECT_EQ(access.mount(VolumeRef(), &root).status, CardAccess::ServiceMissing);
}

TEST(UDisks2Client, BusyAnswersOfTheDiskServiceAreBusy)
{
    const struct {
        const char* name;
        const char* message;
        CardAccess::Status status;
    } cases[] = {
        {"org.freedesktop.UDisks2.Error.DeviceBusy", "", CardAccess::Busy},
        {"org.freedesktop.UDisks2.Error.Failed", "Error unmounting /dev/loop0p1: target is busy",
         CardAccess::Busy},
        {"org.freedesktop.UDisks2.Error.Failed", "Error opening /dev/loop0p1: Device or resource busy",
         CardAccess::Busy},
        {"org.freedesktop.UDisks2.Error.Failed", "The device /dev/loop0p1 is in use", CardAccess::Busy},
        {"org.freedesktop.UDisks2.Error.Failed", "Error mounting: wrong fs type", CardAccess::Failed},
        {"org.freedesktop.UDisks2.Error.NotSupported", "busy", CardAccess::Failed},
    };
    for (const auto& c : cases) {
        // DeviceBusy is always Busy; Failed turns Busy only when its message says busy or in use;
        // any other error stays Failed even when its message says busy.
        const CardAccess::Result result = UDisks2Client::resultOfError(c.name, c.message);
        EXPECT_EQ(result.status, c.status) << c.name << " " << c.message;
    }
}

}  // namespace
