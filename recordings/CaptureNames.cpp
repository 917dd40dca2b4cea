#include "recordings/CaptureNames.h"

#include "common/ModelTable.h"

#include <QtCore/QFile>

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
    const QString tail = QString::asprintf("_%3.1f", double(playMs) / 1000.0) + QStringLiteral(".png");
    QString stem = name.chopped(qMin<qsizetype>(4, name.size()));
    // A recording named up to the file system's limit still gets a picture: the stem gives way.
    constexpr qsizetype kNameMax = 255;
    while (!stem.isEmpty() && QFile::encodeName(stem + tail).size() > kNameMax)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem + tail;
}
