#include "common/RecordingNames.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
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

// The extension text that the name rules remove, empty for an unknown value; or the same in upper case.
QLatin1String extensionText(RecordingExt ext, bool upper = false)
{
    static const char* const lower[] = {".avi", ".mp4", ".ksv"};
    static const char* const upperCase[] = {".AVI", ".MP4", ".KSV"};
    if (ext < REC_EXT_AVI || ext > REC_EXT_KSV)
        return QLatin1String();
    return QLatin1String(upper ? upperCase[ext] : lower[ext]);
}

// The first and the last place of a character in a text; -1 when it has none. Plain loops: the names
// are short and asked about once each.
qsizetype firstOf(QStringView text, char16_t c)
{
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (p[i] == c)
            return i;
    }
    return -1;
}

qsizetype lastOf(QStringView text, char16_t c)
{
    const char16_t* p = text.utf16();
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (p[i] == c)
            return i;
    }
    return -1;
}

// The file-name part of a path: whatever follows the last separator.
QStringView fileNameOf(const QString& path)
{
    return QStringView(path).sliced(lastOf(path, u'/') + 1);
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

// Where needle first stands in text from position from on, exactly as spelled; -1 when nowhere. The
// needles are a few ASCII characters, which a plain loop finds quicker than a general search.
qsizetype findText(QStringView text, QLatin1String needle, qsizetype from)
{
    const qsizetype size = needle.size();
    if (size == 0)
        return from <= text.size() ? from : -1;
    const char16_t* p = text.utf16();
    const char* q = needle.data();
    const char16_t first = uchar(q[0]);
    for (qsizetype at = from, last = text.size() - size; at <= last; ++at) {
        if (p[at] != first)
            continue;
        qsizetype i = 1;
        while (i < size && p[at + i] == char16_t(uchar(q[i])))
            ++i;
        if (i == size)
            return at;
    }
    return -1;
}

// A name being turned into a stamp, on the stack; made into a string once, at its final length.
using NameBuffer = QVarLengthArray<char16_t, 64>;

// Removes every occurrence of needle, left to right, none overlapping: as QString::remove does.
// Whether there was one.
bool removeText(NameBuffer& name, QLatin1String needle)
{
    const QStringView text(name.constData(), name.size());
    qsizetype at = findText(text, needle, 0);
    if (at < 0 || needle.isEmpty())
        return false;
    char16_t* const begin = name.data();
    qsizetype kept = at;
    for (qsizetype from = at + needle.size(); from < name.size();) {
        at = findText(text, needle, from);
        const qsizetype end = at < 0 ? name.size() : at;
        std::copy(begin + from, begin + end, begin + kept);
        kept += end - from;
        from = end + needle.size();
    }
    name.resize(kept);
    return true;
}

char16_t foldAscii(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// Whether text is known ignoring case. Texts of other lengths never are; an ASCII text is compared
// by folding its letters, which is what the full case-blind comparison does with ASCII.
bool sameIgnoringCase(QStringView text, QLatin1String known)
{
    if (text.size() != known.size())
        return false;
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (p[i] >= 0x80)
            return text.compare(known, Qt::CaseInsensitive) == 0;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (foldAscii(p[i]) != foldAscii(char16_t(known[i].unicode())))
            return false;
    }
    return true;
}

// An ASCII text of up to eight characters, its letters folded, as one number (0 for any other text):
// the scan compares every file's prefix and extension with the known ones this way.
constexpr quint64 foldedWord(const char16_t* p, qsizetype size)
{
    if (size > 8)
        return 0;
    quint64 word = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (p[i] >= 0x80 || p[i] == 0)
            return 0;
        word = word << 8 | quint64(p[i] >= 'A' && p[i] <= 'Z' ? p[i] + ('a' - 'A') : p[i]);
    }
    return word;
}

constexpr quint64 foldedWord(const char* text)
{
    quint64 word = 0;
    for (; *text; ++text)
        word = word << 8 | quint64(*text >= 'A' && *text <= 'Z' ? *text + ('a' - 'A') : *text);
    return word;
}

// The known prefixes as such numbers, in type order, then "per0_" and "per1_".
constexpr std::array<quint64, std::size(kTypes) + 2> kPrefixWords = [] {
    std::array<quint64, std::size(kTypes) + 2> words{};
    for (std::size_t i = 0; i < std::size(kTypes); ++i)
        words[i] = foldedWord(kTypes[i].prefix);
    words[std::size(kTypes)] = foldedWord("per0_");
    words[std::size(kTypes) + 1] = foldedWord("per1_");
    return words;
}();

// Whether text is known exactly as spelled.
bool sameText(QStringView text, QLatin1String known)
{
    if (text.size() != known.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.utf16()[i] != char16_t(uchar(known.data()[i])))
            return false;
    }
    return true;
}

// The type whose prefix the text is, ignoring case; REC_TYPE_NONE when there is none.
RecordingType typeOfPrefix(QStringView prefix)
{
    if (const quint64 word = foldedWord(prefix.utf16(), prefix.size())) {
        for (std::size_t i = 0; i < kPrefixWords.size(); ++i) {
            if (kPrefixWords[i] != word)
                continue;
            if (i < std::size(kTypes))
                return RecordingType(i);
            return i == std::size(kTypes) ? REC_TYPE_EVENT_FRONT : REC_TYPE_EVENT_REAR;
        }
        return REC_TYPE_NONE;
    }
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        if (sameIgnoringCase(prefix, QLatin1String(kTypes[i].prefix)))
            return RecordingType(i);
    }
    if (sameIgnoringCase(prefix, QLatin1String("per0_")))
        return REC_TYPE_EVENT_FRONT;
    if (sameIgnoringCase(prefix, QLatin1String("per1_")))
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
    const qsizetype dot = lastOf(name, u'.');
    if (dot >= 0)
        name.truncate(dot);
    const qsizetype underscore = firstOf(name, u'_');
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
    const qsizetype dot = lastOf(name, u'.');
    if (dot < 0)
        ext = QString();
    else
        assignText(ext, name.sliced(dot));
    for (RecordingExt e : {REC_EXT_AVI, REC_EXT_MP4, REC_EXT_KSV}) {
        if (sameIgnoringCase(ext, extensionText(e)))
            return e;
    }
    return REC_EXT_NONE;
}

RecordingExt GetExtensionTypeOfName(const QString& name, QString& ext)
{
    const qsizetype dot = lastOf(name, u'.');
    if (dot < 0)
        ext = name;
    else
        assignText(ext, QStringView(name).sliced(dot));
    for (RecordingExt e : {REC_EXT_AVI, REC_EXT_MP4, REC_EXT_KSV}) {
        if (sameText(ext, extensionText(e)) || sameText(ext, extensionText(e, true)))
            return e;
    }
    return REC_EXT_NONE;
}

RecordingCategory StripRecordName(RecordingType type, QString& name, RecordingExt ext)
{
    StampText stamp;
    const RecordingCategory category = StripRecordName(type, QStringView(name), ext, stamp);
    if (category != REC_CAT_NONE && QStringView(stamp.constData(), stamp.size()) != name)
        name = QString(reinterpret_cast<const QChar*>(stamp.constData()), stamp.size());
    return category;
}

RecordingCategory StripRecordName(RecordingType type, QStringView name, RecordingExt ext, StampText& stamp)
{
    if (!isKnownType(type))
        return REC_CAT_NONE;
    QLatin1String prefix(kTypes[type].prefix);
    if (type == REC_TYPE_EVENT || type == REC_TYPE_EVENT_FRONT || type == REC_TYPE_EVENT_REAR) {
        static const char* const evt[] = {"evt_", "evt0_", "evt1_"};
        static const char* const per[] = {"per_", "per0_", "per1_"};
        const int i = type - REC_TYPE_EVENT;
        if (findText(name, QLatin1String("evt"), 0) >= 0)
            prefix = QLatin1String(evt[i]);
        else if (findText(name, QLatin1String("per"), 0) >= 0)
            prefix = QLatin1String(per[i]);
        else
            prefix = QLatin1String();
    }
    const QLatin1String extText = extensionText(ext);
    if (extText.isEmpty())
        return REC_CAT_NONE;

    NameBuffer& text = stamp;
    text.clear();
    text.append(name.utf16(), name.size());
    removeText(text, prefix);
    removeText(text, extText);
    if (ModelMarksParkingFiles(g_ModelCode)) {
        if (type == REC_TYPE_PARKING_FRONT)
            removeText(text, QLatin1String("per0_"));
        else if (type == REC_TYPE_PARKING_REAR)
            removeText(text, QLatin1String("per1_"));
    }
    if (isFolderLayoutModel()) {
        if (ext == REC_EXT_MP4) {
            removeText(text, QLatin1String(".MP4"));
        } else if (ext == REC_EXT_KSV) {
            removeText(text, QLatin1String(".KSV"));
            text.append(u'p');
        }
    }
    return kTypes[type].category;
}

RecordingCategory RecordNameToStamp(QString& name, RecordingType type, RecordingExt ext)
{
    StampText stamp;
    const RecordingCategory category = RecordNameToStamp(QStringView(name), type, ext, stamp);
    if (category != REC_CAT_NONE)
        name = QString(reinterpret_cast<const QChar*>(stamp.constData()), stamp.size());
    return category;
}

RecordingCategory RecordNameToStamp(QStringView name, RecordingType type, RecordingExt ext, StampText& stamp)
{
    if (!isKnownType(type) || extensionText(ext).isEmpty())
        return REC_CAT_NONE;
    const qsizetype dash = firstOf(name, u'-');
    const qsizetype dateStart = dash - 6 < 0 ? 0 : dash - 6;
    const QStringView date = name.mid(dateStart, 6);
    const QStringView time = name.mid(dash + 1, 6);
    const bool parking = isFolderLayoutModel() && ext == REC_EXT_KSV;
    stamp.resize(2 + date.size() + 1 + time.size() + (parking ? 1 : 0));
    char16_t* q = stamp.data();
    *q++ = u'2';
    *q++ = u'0';
    q = std::copy(date.utf16(), date.utf16() + date.size(), q);
    *q++ = u'_';
    q = std::copy(time.utf16(), time.utf16() + time.size(), q);
    if (parking)
        *q = u'p';
    return kTypes[type].category;
}

void NormalizeStampText(QString& text)
{
    text.remove(QLatin1Char(':'));
    text.remove(QLatin1Char('-'));
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
}
