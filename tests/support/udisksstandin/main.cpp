// A stand-in for the desktop's disk service on a private bus, for the disk-service client's tests.
// It owns the service's name and exports a manager and three block devices with file systems; the
// card (sdb1, device 8:17) sits between two decoys. Every call is logged, one line each:
//   <object> <Interface>.<Method> interactive=<0|1> [mode=<m>] [flags=<n>] [no_user_interaction=<b>]
// Arguments: --address ADDRESS --log FILE --fd-file FILE [--error Method=ErrorName]...
// OpenDevice answers with a descriptor of --fd-file (a plain file, never a device).

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTextStream>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Every object path starts here; the object is registered with SubPath, so every path below this
// base reaches the one StandIn.
const QString kBase = QStringLiteral("/org/freedesktop/UDisks2");

// name is the last segment of the device's object path; number is the device number packed by
// makedev, answered to any property Get on that path.
struct Block {
    QString name;
    quint64 number;
};
// This order is the order GetBlockDevices returns, so the card is the second of three paths.
const Block kBlocks[] = {
    {QStringLiteral("sda1"), makedev(8, 1)},
    {QStringLiteral("sdb1"), makedev(8, 17)},
    {QStringLiteral("mmcblk0p1"), makedev(179, 1)},
};

// Tells objects apart only by the last path segment, so the manager and every device share one
// handler.
class StandIn : public QDBusVirtualObject {
public:
    QString logPath;
    QString fdFile;
    // Method name to D-Bus error name, filled from --error Method=ErrorName.
    QMap<QString, QString> errors;

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // For example a path ending in block_devices/sdb1 gives "sdb1".
        const QString object = message.path().section(u'/', -1);
        const QString method = message.member();
        QString line = QStringLiteral("%1 %2.%3 interactive=%4")
                           .arg(object, message.interface().section(u'.', -1), method)
                           .arg(message.isInteractiveAuthorizationAllowed() ? 1 : 0);
        QVariantMap options;
        const QVariantList args = message.arguments();
        // OpenDevice takes a mode and then an options map; Get is skipped because its arguments
        // are names, not a map; every other call with arguments is read as having its options map
        // first.
        if (method == QStringLiteral("OpenDevice") && args.size() == 2) {
            line += QStringLiteral(" mode=") + args[0].toString();
            options = qdbus_cast<QVariantMap>(args[1]);
            line += QStringLiteral(" flags=%1").arg(options.value(QStringLiteral("flags")).toInt());
        } else if (!args.isEmpty() && method != QStringLiteral("Get")) {
            options = qdbus_cast<QVariantMap>(args[0]);
        }
        if (options.contains(QStringLiteral("auth.no_user_interaction")))
            line += QStringLiteral(" no_user_interaction=") +
                    options.value(QStringLiteral("auth.no_user_interaction")).toString();
        // Property reads are left out of the log, so it shows only the calls a test checks.
        if (method != QStringLiteral("Get"))
            log(line);

        // Checked after logging, so a refused call still leaves its line in the log.
        if (errors.contains(method)) {
            connection.send(
                message.createErrorReply(errors[method], QStringLiteral("refused by the stand-in")));
            return true;
        }
        QVariantList reply;
        if (method == QStringLiteral("GetBlockDevices")) {
            QList<QDBusObjectPath> paths;
            for (const Block& b : kBlocks)
                paths << QDBusObjectPath(kBase + QStringLiteral("/block_devices/") + b.name);
            reply << QVariant::fromValue(paths);
        } else if (method == QStringLiteral("Get")) {
            // An object not in kBlocks answers 0.
            quint64 number = 0;
            for (const Block& b : kBlocks) {
                if (b.name == object)
                    number = b.number;
            }
            // Wrapped in QDBusVariant so the answer is sent as a variant, the shape a property
            // read returns.
            reply << QVariant::fromValue(QDBusVariant(QVariant::fromValue(number)));
        } else if (method == QStringLiteral("Mount")) {
            reply << QStringLiteral("/media/standin/CARD");
        } else if (method == QStringLiteral("Check")) {
            reply << true;
        } else if (method == QStringLiteral("OpenDevice")) {
            // QDBusUnixFileDescriptor holds its own duplicate of the descriptor, which is why the
            // one opened here is closed right after.
            const int fd = ::open(QFile::encodeName(fdFile).constData(), O_RDWR | O_CLOEXEC);
            reply << QVariant::fromValue(QDBusUnixFileDescriptor(fd));
            ::close(fd);
        }
        // A method with no branch above, such as Unmount, gets an empty reply.
        connection.send(message.createReply(reply));
        return true;
    }

private:
    void log(const QString& line)
    {
        QFile f(logPath);
        if (f.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&f) << line << '\n';
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Needed before QList<QDBusObjectPath> can be sent as an array of object paths in the
    // GetBlockDevices reply.
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    QString address;
    StandIn standIn;
    const QStringList args = app.arguments();
    // Arguments are read as flag and value pairs; a flag left without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QStringLiteral("--address"))
            address = args[i + 1];
        else if (args[i] == QStringLiteral("--log"))
            standIn.logPath = args[i + 1];
        else if (args[i] == QStringLiteral("--fd-file"))
            standIn.fdFile = args[i + 1];
        else if (args[i] == QStringLiteral("--error"))
            standIn.errors.insert(args[i + 1].section(u'=', 0, 0), args[i + 1].section(u'=', 1));
    }
    // Connects to the private bus at the given address; "standin" only names this connection
    // inside Qt.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("standin"));
    // Exits with code 2 if the bus is unreachable, the object cannot be registered or the service
    // name is taken.
    if (!bus.isConnected() || !bus.registerVirtualObject(kBase, &standIn, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.UDisks2")))
        return 2;
    return app.exec();
}
