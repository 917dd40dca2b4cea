#include "platform/RemovableVolumes.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>

namespace {

// findmnt's device mounts: "root/ device type", once per device.
QSet<QString> findmntVolumes()
{
    QProcess findmnt;
    findmnt.start("findmnt", {"-J", "-l", "-o", "TARGET,SOURCE,FSTYPE,FSROOT"});
    EXPECT_TRUE(findmnt.waitForFinished(60000));
    EXPECT_EQ(findmnt.exitCode(), 0) << findmnt.readAllStandardError().toStdString();
    const QJsonArray filesystems =
        QJsonDocument::fromJson(findmnt.readAllStandardOutput())["filesystems"].toArray();
    EXPECT_FALSE(filesystems.isEmpty());

    QSet<QString> volumes;
    QSet<QString> seen;
    for (const QJsonValue& fs : filesystems) {
        const QJsonObject o = fs.toObject();
        const QString source = o["source"].toString();
        if (!source.startsWith("/dev/") || o["fsroot"].toString() != "/" || seen.contains(source))
            continue;
        seen.insert(source);
        QString target = o["target"].toString();
        if (!target.endsWith('/'))
            target += '/';
        volumes << target + " " + source + " " + o["fstype"].toString();
    }
    return volumes;
}

QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

}  // namespace

// Our reading of this machine's mountinfo against findmnt's, taken before and after ours: other
// programs may mount or unmount meanwhile, so ours holds every mount seen both times and no mount
// seen neither time.
TEST(RemovableVolumesOracle, MountsMatchFindmnt)
{
    const QSet<QString> before = findmntVolumes();
    QSet<QString> ours;
    for (const MountedVolume& v : mountedVolumes())
        ours << v.mountRoot + " " + v.device + " " + v.fsType;
    const QSet<QString> after = findmntVolumes();
    EXPECT_EQ(sorted(QSet<QString>(before).intersect(after) - ours), QStringList()) << "missed";
    EXPECT_EQ(sorted(ours - QSet<QString>(before).unite(after)), QStringList()) << "not mounted";
}
