#include "platform/RemovableVolumes.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>

// Our reading of this machine's mountinfo against findmnt's.
TEST(RemovableVolumesOracle, MountsMatchFindmnt)
{
    QProcess findmnt;
    findmnt.start("findmnt", {"-J", "-l", "-o", "TARGET,SOURCE,FSTYPE,FSROOT"});
    ASSERT_TRUE(findmnt.waitForFinished(10000));
    ASSERT_EQ(findmnt.exitCode(), 0) << findmnt.readAllStandardError().toStdString();
    const QJsonArray filesystems =
        QJsonDocument::fromJson(findmnt.readAllStandardOutput())["filesystems"].toArray();
    ASSERT_FALSE(filesystems.isEmpty());

    QStringList expected;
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
        expected << target + " " + source + " " + o["fstype"].toString();
    }
    QStringList ours;
    for (const MountedVolume& v : mountedVolumes())
        ours << v.mountRoot + " " + v.device + " " + v.fsType;
    expected.sort();
    ours.sort();
    EXPECT_EQ(ours, expected);
}
