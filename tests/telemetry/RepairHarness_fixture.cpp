/*
 * Runs CDivFixppCore::Fix with options TRUE, TRUE, FALSE, TRUE and counts the pump-hook calls.
 * Around the run it checks that the source's SHA-1 is unchanged and that the target's folder gains
 * no entry except the target. The output is read back and given to checkAvi only when Fix returns
 * TRUE and the target exists.
 */
#include "RepairHarness.h"

#include "support/TempDir.h"
#include "telemetry/DivFixppCore.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha1);
    if (f.open(QIODevice::ReadOnly))
        h.addData(&f);
    return h.result();
}

QStringList entries(const QString& dir)
{
    // Hidden and system entries are listed too, so a leftover file of either kind still counts as
    // unexpected.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace

std::vector<std::string> errorsOf(const RepairOutcome& outcome)
{
    std::vector<std::string> out;
    for (const QString& e : outcome.report.errors)
        out.push_back(e.toStdString());
    return out;
}

RepairOutcome runRepair(const QString& sourcePath, const QString& targetPath)
{
    const QString dir = QFileInfo(targetPath).absolutePath();
    const QByteArray before = fileHash(sourcePath);
    QStringList expected = entries(dir);
    expected << QFileInfo(targetPath).fileName();
    // A target that already exists would otherwise be listed twice.
    expected.removeDuplicates();
    expected.sort();

    RepairOutcome out;
    {
        CDivFixppCore core;
        core.setPumpHook([&](std::int64_t, std::int64_t) { ++out.pumpCalls; });
        out.result = core.Fix(sourcePath, targetPath, TRUE, TRUE, FALSE, TRUE);
    }
    EXPECT_EQ(fileHash(sourcePath), before) << "the source was changed";
    QStringList after = entries(dir);
    after.sort();
    for (const QString& name : after)
        EXPECT_TRUE(expected.contains(name)) << "unexpected file " << name.toStdString();

    out.targetExists = QFileInfo::exists(targetPath);
    if (out.result && out.targetExists) {
        out.output = kcvtest::readAll(targetPath);
        out.report = kcvtest::checkAvi(out.output);
    }
    return out;
}

RepairOutcome runRepair(const QByteArray& source)
{
    kcvtest::TempDir dir;
    const QString src = dir.write("in.avi", source);
    return runRepair(src, dir.file("out.avi"));
}
