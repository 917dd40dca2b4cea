// Repairs one AVI recording into a new file, as the player does, and nothing else.
// Usage: bench_job_repair <damaged.avi> <target.avi>

#include "telemetry/DivFixppCore.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_job_repair <damaged.avi> <target.avi>\n");
        return 2;
    }
    CDivFixppCore core;
    core.setPumpHook({});
    if (!core.Fix(args[1], args[2], TRUE, TRUE, FALSE, TRUE)) {
        std::fprintf(stderr, "repair failed\n");
        return 1;
    }
    return 0;
}
