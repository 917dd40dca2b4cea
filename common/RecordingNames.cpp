#include "common/RecordingNames.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"

#include <iterator>

namespace {

struct TypeRow {
    const char* prefix;
    RecordingCategory category;
};

// Indexed by RecordingType.
constexpr TypeRow kTypes[] = {
    {"rec_", REC_CAT_NORMAL},     {"rec0_", REC_CAT_NORMAL},  {"rec1_", REC_CAT_NORMAL},
    {"pmr_", REC_CAT_PARKING},    {"pmr0_", REC_CAT_PARKING}, {"pmr1_", REC_CAT_PARKING},
    {"evt_", REC_CAT_EVENT},      {"evt0_", REC_CAT_EVENT},   {"evt1_", REC_CAT_EVENT},
    {"ndf_", REC_CAT_MANUAL},     {"ndf0_", REC_CAT_MANUAL},  {"ndf1_", REC_CAT_MANUAL},
    {"evtPM_", REC_CAT_EVENT},    {"evtPM0_", REC_CAT_EVENT}, {"evtPM1_", REC_CAT_EVENT},
    {"drf0_", REC_CAT_NORMAL},    {"drf1_", REC_CAT_NORMAL},  {"lap0_", REC_CAT_TIMELAPSE},
    {"lap1_", REC_CAT_TIMELAPSE},
};
static_assert(std::size(kTypes) == REC_TYPE_TIMELAPSE_REAR + 1);

bool isKnownType(RecordingType type)
{
    return type >= 0 && type < int(std::size(kTypes));
}

// The extension text that the name rules remove, empty for an unknown value.
QString extensionText(RecordingExt ext)
{
    switch (ext) {
        case REC_EXT_AVI:
            return QStringLiteral(".avi");
        case REC_EXT_MP4:
            return QStringLiteral(".mp4");
        case REC_EXT_KSV:
            return QStringLiteral(".ksv");
        default:
            return QString();
    }
}

// The file-name part of a path: whatever follows the last separator.
QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isFolderLayoutModel()
{
    return ModelUsesVideoFolder(g_ModelCode);
}

}  // namespace

QString RecordingTypePrefix(RecordingType type)
{
    return isKnownType(type) ? QString::fromLatin1(kTypes[type].prefix) : QString();
}

RecordingCategory RecordingTypeCategory(RecordingType type)
{
    return isKnownType(type) ? kTypes[type].category : REC_CAT_NONE;
}

RecordingType GetRecordPrefixType(QString& prefix, const QString& path)
{
    QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    prefix = underscore >= 0 ? name.left(underscore + 1) : QString();
    if (prefix.isEmpty())
        return REC_TYPE_NONE;
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        if (prefix.compare(QLatin1String(kTypes[i].prefix), Qt::CaseInsensitive) == 0)
            return RecordingType(i);
    }
    if (prefix.compare(QLatin1String("per0_"), Qt::CaseInsensitive) == 0)
        return REC_TYPE_EVENT_FRONT;
    if (prefix.compare(QLatin1String("per1_"), Qt::CaseInsensitive) == 0)
        return REC_TYPE_EVENT_REAR;
    return REC_TYPE_NONE;
}

RecordingType GetRecordPrefixFromFolder(QString& prefix, const QString& typeFolder, const QString& camera)
{
    int base = -1;
    if (typeFolder == QLatin1String("Drive"))
        base = REC_TYPE_DRIVE;
    else if (typeFolder == QLatin1String("Parking"))
        base = REC_TYPE_PARKING;
    else if (typeFolder == QLatin1String("DriveEvent"))
        base = REC_TYPE_EVENT;
    else if (typeFolder == QLatin1String("Manual"))
        base = REC_TYPE_MANUAL;

    int offset = -1;
    if (camera.isEmpty())
        offset = 0;
    else if (camera == QLatin1String("F"))
        offset = 1;
    else if (camera == QLatin1String("R"))
        offset = 2;

    if (base < 0 || offset < 0) {
        prefix.clear();
        return REC_TYPE_NONE;
    }
    const auto type = RecordingType(base + offset);
    prefix = RecordingTypePrefix(type);
    return type;
}

RecordingExt GetExtensionType(QString& ext, const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    ext = dot >= 0 ? name.mid(dot) : QString();
    for (RecordingExt e : {REC_EXT_AVI, REC_EXT_MP4, REC_EXT_KSV}) {
        if (ext.compare(extensionText(e), Qt::CaseInsensitive) == 0)
            return e;
    }
    return REC_EXT_NONE;
}

RecordingExt GetExtensionTypeOfName(const QString& name, QString& ext)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    ext = dot >= 0 ? name.mid(dot) : name;
    for (RecordingExt e : {REC_EXT_AVI, REC_EXT_MP4, REC_EXT_KSV}) {
        const QString lower = extensionText(e);
        if (ext == lower || ext == lower.toUpper())
            return e;
    }
    return REC_EXT_NONE;
}

RecordingCategory StripRecordName(RecordingType type, QString& name, RecordingExt ext)
{
    if (!isKnownType(type))
        return REC_CAT_NONE;
    QString prefix = RecordingTypePrefix(type);
    if (type == REC_TYPE_EVENT || type == REC_TYPE_EVENT_FRONT || type == REC_TYPE_EVENT_REAR) {
        static const char* const evt[] = {"evt_", "evt0_", "evt1_"};
        static const char* const per[] = {"per_", "per0_", "per1_"};
        const int i = type - REC_TYPE_EVENT;
        if (name.contains(QLatin1String("evt")))
            prefix = QLatin1String(evt[i]);
        else if (name.contains(QLatin1String("per")))
            prefix = QLatin1String(per[i]);
        else
            prefix.clear();
    }
    const QString extText = extensionText(ext);
    if (extText.isEmpty())
        return REC_CAT_NONE;

    if (!prefix.isEmpty())
        name.remove(prefix, Qt::CaseSensitive);
    name.remove(extText, Qt::CaseSensitive);
    if (ModelMarksParkingFiles(g_ModelCode)) {
        if (type == REC_TYPE_PARKING_FRONT)
            name.remove(QLatin1String("per0_"), Qt::CaseSensitive);
        else if (type == REC_TYPE_PARKING_REAR)
            name.remove(QLatin1String("per1_"), Qt::CaseSensitive);
    }
    if (isFolderLayoutModel()) {
        if (ext == REC_EXT_MP4) {
            name.remove(QLatin1String(".MP4"), Qt::CaseSensitive);
        } else if (ext == REC_EXT_KSV) {
            name.remove(QLatin1String(".KSV"), Qt::CaseSensitive);
            name.append(QLatin1Char('p'));
        }
    }
    return kTypes[type].category;
}

RecordingCategory RecordNameToStamp(QString& name, RecordingType type, RecordingExt ext)
{
    if (!isKnownType(type) || extensionText(ext).isEmpty())
        return REC_CAT_NONE;
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    const qsizetype dateStart = dash - 6 < 0 ? 0 : dash - 6;
    name = QLatin1String("20") + name.mid(dateStart, 6) + QLatin1Char('_') + name.mid(dash + 1, 6);
    if (isFolderLayoutModel() && ext == REC_EXT_KSV)
        name.append(QLatin1Char('p'));
    return kTypes[type].category;
}

void NormalizeStampText(QString& text)
{
    text.remove(QLatin1Char(':'));
    text.remove(QLatin1Char('-'));
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
}
