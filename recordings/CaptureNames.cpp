#include "recordings/CaptureNames.h"

#include "common/ModelTable.h"

QString captureFolder(const CaptureContext& context)
{
    const QString capture = QStringLiteral("Capture/");
    if (IsVgaModel(context.modelCode))
        return context.savePathVGA + capture;
    if (context.volumeName == QLatin1String("I2"))
        return context.desktopFolder + QStringLiteral("/VU-VOVEREVO/") + capture;
    return context.savePathHD + capture;
}

QString captureFileName(const QString& recordingName, qint64 playMs)
{
    // The picture goes into the capture folder itself, whatever folders the name came with.
    const QString name = recordingName.mid(recordingName.lastIndexOf(QLatin1Char('/')) + 1);
    // QString::asprintf formats as the C locale does, whatever the user's locale.
    return name.chopped(qMin<qsizetype>(4, name.size())) +
           QString::asprintf("_%3.1f", double(playMs) / 1000.0) + QStringLiteral(".png");
}
