#pragma once
// Runs an outside tool (mkfs.fat, fsck.fat, mtools, sync) to its end, for the tests that check our
// images against it and for the benchmarks that time it. Header only and free of the test framework,
// so that the benchmarks use this one too.

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kcvtest {

// The tool's exit code, or -1 when it did not end normally or not within timeoutMs (-1: no limit);
// once it has ended, its merged output goes to *output when given. mtools is told not to check an
// image's geometry, which our images need not match.
inline int runTool(const QString& program, const QStringList& args, QString* output = nullptr,
                   int timeoutMs = -1)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace kcvtest
