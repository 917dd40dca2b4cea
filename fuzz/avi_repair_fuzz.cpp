// The AVI repair, from a damaged file into a new target.
#include "fuzz/FuzzInput.h"
#include "telemetry/DivFixppCore.h"

#include <QtCore/QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Folder folder;
    // One repair object for the whole run, as a player window keeps one: its buffers are made once.
    static CDivFixppCore core;
    core.setPumpHook({});
    const QString source = folder.put(QStringLiteral("in.avi"), data, size);
    const QString target = folder.path() + QStringLiteral("out.avi");
    QFile::remove(target);
    core.DetectContainer(source);
    core.Fix(source, target, TRUE, TRUE, FALSE, TRUE);
    return 0;
}
