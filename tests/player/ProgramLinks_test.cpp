#include "support/RunTool.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

namespace {

// What the loader maps for a program before it runs, as ldd lists it (file names).
QStringList mappedLibraries(const QString& program)
{
    QString out;
    EXPECT_EQ(kcvtest::runTool(QStringLiteral("ldd"), {program}, &out), 0) << qPrintable(out);
    QStringList names;
    static const QRegularExpression line(QStringLiteral("^\\s*(\\S+\\.so[^\\s]*)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();)
        names << it.next().captured(1).section(u'/', -1);
    return names;
}

// The run path of a program, as readelf reads it from its dynamic section.
QString runPath(const QString& program)
{
    QString out;
    EXPECT_EQ(kcvtest::runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), program}, &out), 0);
    static const QRegularExpression path(
        QStringLiteral("\\((?:RPATH|RUNPATH)\\)\\s+Library r\\w*path: \\[([^\\]]*)\\]"));
    return path.match(out).captured(1);
}

}  // namespace

// The programs start without Qt Network and what it pulls in (Kerberos, the proxy and resolver
// libraries): only the network module beside them needs it. They load it by its full path and have no
// run path, which would add folders to the loader's search.
TEST(ProgramLinks, QtNetworkIsTheModulesOnly)
{
    static const QRegularExpression network(QStringLiteral("network|krb5|gssapi|k5crypto|proxy|resolv"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const char* name : {"Kestrova Carvault PC Player", "KCV Updater"}) {
        const QString program = QStringLiteral(KCV_BIN_DIR "/") + QString::fromLatin1(name);
        const QStringList libraries = mappedLibraries(program);
        EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core.so.6")))
            << name << ": " << qPrintable(libraries.join(u' '));
        EXPECT_TRUE(libraries.filter(network).isEmpty())
            << name << ": " << qPrintable(libraries.filter(network).join(u' '));
        EXPECT_EQ(runPath(program), QString()) << name;
    }
    EXPECT_TRUE(mappedLibraries(QStringLiteral(KCV_BIN_DIR "/libkcv_network.so"))
                    .contains(QStringLiteral("libQt6Network.so.6")));
}
