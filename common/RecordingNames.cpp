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

// The extension text in upper case, empty for an unknown value.
QLatin1String upperExtensionText(RecordingExt ext)
{
    switch (ext) {
        case REC_EXT_AVI:
            return QLatin1String(".AVI");
        case REC_EXT_MP4:
            return QLatin1String(".MP4");
        case REC_EXT_KSV:
            return QLatin1String(".KSV");
        default:
            return QLatin1String();
    }
}

// The file-name part of a path: whatever follows the last separator.
QStringView fileNameOf(const QString& path)
{
    return QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A scan asks for the same prefix or extension file after file: text equal to the last one is kept,
// so that no copy is made for it.
void assignText(QString& target, QStringView text)
{
    if (target.isNull() || target != text)
        target = text.toString();
}

void assignText(QString& target, QLatin1String text)
{
    if (target.isNull() || target != text)
        target = text;
}

// The type whose prefix the text is, ignoring case; REC_TYPE_NONE when there is none. The prefixes
// differ in length, so only those of the text's length are compared.
RecordingType typeOfPrefix(QStringView prefix)
{
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        const QLatin1String known(kTypes[i].prefix);
        if (known.size() == prefix.size() && prefix.compare(known, Qt::CaseInsensitive) == 0)
            return RecordingType(i);
    }
    if (prefix.compare(QLatin1String("per0_"), Qt::CaseInsensitive) == 0)
        return REC_TYPE_EVENT_FRONT;
    if (prefix.compare(QLatin1String("per1_"), Qt::CaseInsensitive) == 0)
        return REC_TYPE_EVENT_REAR;
    return REC_TYPE_NONE;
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
    QStringView name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0) {
        prefix = QString();
        return REC_TYPE_NONE;
    }
    assignText(prefix, name.first(underscore + 1));
    return typeOfPrefix(prefix);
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
    assignText(prefix, QLatin1String(kTypes[type].prefix));
    return type;
}

RecordingExt GetExtensionType(QString& ext, const QString& path)
{
    const QStringView name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        ext = QString();
    else
        assignText(ext, name.sliced(dot));
    for (RecordingExt e : {REC_EXT_AVI, REC_EXT_MP4, REC_EXT_KSV}) {
        if (ext.compare(extensionText(e), Qt::CaseInsensitive) == 0)
            return e;
    }
    return REC_EXT_NONE;
}

RecordingExt GetExtensionTypeOfName(const QString& name, QString& ext)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        ext = name;
    else
        assignText(ext, QStringView(name).sliced(dot));
    for (RecordingExt e : {REC_EXT_AVI, REC_EXT_MP4, REC_EXT_KSV}) {
        if (ext == extensionText(e) || ext == upperExtensionText(e))
            return e;
    }
    return REC_EXT_NONE;
}

RecordingCategory StripRecordName(RecordingType type, QString& name, RecordingExt ext)
{
    if (!isKnownType(type))
        return REC_CAT_NONE;
    QLatin1String prefix(kTypes[type].prefix);
    if (type == REC_TYPE_EVENT || type == REC_TYPE_EVENT_FRONT || type == REC_TYPE_EVENT_REAR) {
        static const char* const evt[] = {"evt_", "evt0_", "evt1_"};
        static const char* const per[] = {"per_", "per0_", "per1_"};
        const int i = type - REC_TYPE_EVENT;
        if (name.contains(QLatin1String("evt")))
            prefix = QLatin1String(evt[i]);
        else if (name.contains(QLatin1String("per")))
            prefix = QLatin1String(per[i]);
        else
            prefix = QLatin1String();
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
    const QStringView date = QStringView(name).mid(dateStart, 6);
    const QStringView time = QStringView(name).mid(dash + 1, 6);
    // Built in one piece: the scan makes one stamp per file.
    QString stamp;
    stamp.reserve(2 + date.size() + 1 + time.size() + 1);
    stamp.append(QLatin1String("20")).append(date).append(QLatin1Char('_')).append(time);
    if (isFolderLayoutModel() && ext == REC_EXT_KSV)
        stamp.append(QLatin1Char('p'));
    name = std::move(stamp);
    return kTypes[type].category;
}

void NormalizeStampText(QString& text)
{
    text.remove(QLatin1Char(':'));
    text.remove(QLatin1Char('-'));
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
}
