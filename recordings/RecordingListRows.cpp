/*
 * Builds the rows the main window's lists show from the recording table. recordingListOf picks the
 * one- or two-camera list. Each table row then gets its presence marks and type code, is dropped
 * when the filter rejects that code, and only then gets its date text and, for parking rows, a
 * code refined from the trigger its file stores. Files are read only through RecordingFileAccess,
 * so a test can answer in place of the card.
 */
#include "recordings/RecordingListRows.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "recordings/RecordingScan.h"

namespace {

// Inserting past the end appends, as the list's texts were always built.
void insertAt(QString& text, qsizetype at, QChar c)
{
    text.insert(qMin(at, text.size()), c);
}

// HHMMSS as HH:MM:SS.
QString endTimeText(const QString& text)
{
    // Keeps the last six characters, so a longer text keeps only its tail: "123456" gives
    // "12:34:56", and a shorter text gets its colons appended past its end.
    QString time = text.right(6);
    insertAt(time, 2, QLatin1Char(':'));
    insertAt(time, 5, QLatin1Char(':'));
    return time;
}

bool isParkingCode(const QString& code)
{
    return code == QLatin1String("P") || code == QLatin1String("PM");
}

// The time-lapse "I", the triangle of ".KSV" rows and an empty code pass only the total filter; a
// filter value outside the switch passes nothing.
bool passes(ListFilter filter, const QString& code)
{
    switch (filter) {
        case LIST_FILTER_TOTAL:
            return true;
        case LIST_FILTER_NORMAL:
            return code == QLatin1String("N");
        case LIST_FILTER_MANUAL:
            return code == QLatin1String("U");
        case LIST_FILTER_EVENT:
            return code == QLatin1String("E");
        case LIST_FILTER_PARKING:
            return isParkingCode(code);
    }
    return false;
}

// A normal recording whose event-text cell is 1 counts as an event; a category outside the switch
// gives an empty code.
QString typeCodeOf(int category, int eventText, int modelCode)
{
    switch (category) {
        case REC_CAT_NORMAL:
            return eventText == 1 ? QStringLiteral("E") : QStringLiteral("N");
        case REC_CAT_EVENT:
            return QStringLiteral("E");
        case REC_CAT_PARKING:
            return ModelMarksParkingFiles(modelCode) ? QStringLiteral("PM") : QStringLiteral("P");
        case REC_CAT_MANUAL:
            return QStringLiteral("U");
        case REC_CAT_TIMELAPSE:
            return QStringLiteral("I");
        default:
            return {};
    }
}

// The code a parking row shows for the trigger its recording stores.
QString refinedParkingCode(const QString& code, const QString& front, const QString& rear, RecordingExt ext,
                           const RecordingListContext& context, RecordingFileAccess& files)
{
    // The rear is probed only when the front is missing, so the trigger is read from the front
    // file whenever that file exists.
    const int model = context.modelCode;
    const bool keepsCode = ModelMarksParkingFiles(model);
    const bool frontExists = files.exists(front);
    const bool rearExists = !frontExists && files.exists(rear);
    QString refined = code;
    ParkingTrigger trigger = PARKING_TRIGGER_UNKNOWN;
    if (frontExists || rearExists)
        trigger = files.parkingTrigger(frontExists ? front : rear, ext, model);
    if (trigger == PARKING_TRIGGER_PM)
        refined = QStringLiteral("PM");
    else if (trigger == PARKING_TRIGGER_PV || trigger == PARKING_TRIGGER_PV2)
        refined = QStringLiteral("PV");
    else if (!keepsCode)
        refined = QStringLiteral("PE");
    // On marking models a front named with "per0", or a rear named with "per1", overrides any
    // trigger with "PE" when that file exists. The rear is asked about again only when the front
    // exists, since rearExists was left false in that case.
    if (keepsCode) {
        if (frontExists && front.contains(QLatin1String("per0")))
            refined = QStringLiteral("PE");
        else if ((frontExists ? files.exists(rear) : rearExists) && rear.contains(QLatin1String("per1")))
            refined = QStringLiteral("PE");
    }
    return refined;
}

// A ".KSV" row: a record-stop interval (start ~ end), or a recording whose end time is the first line
// of its own text.
QString intervalText(const RecordingTable& table, int r, const QString& front, const QString& rear,
                     const RecordingListContext& context, RecordingFileAccess& files)
{
    const QString stamp = table.cell(r, RCOL_STAMP);
    // With a record-stop file, its intervals hold their end where a recording holds its file name;
    // the card's own ".KSV" recordings still read their end from their text.
    QString ext;
    // A row whose front cell has no recording extension is a record-stop interval; that cell holds
    // its end, so an end of "123456" is shown after the start as "~12:34:56".
    if (context.recordStopFound &&
        GetExtensionTypeOfName(table.cell(r, RCOL_FRONT_FILE), ext) == REC_EXT_NONE)
        return stampDisplayText(stamp) + QLatin1Char('~') + endTimeText(table.cell(r, RCOL_FRONT_FILE));
    // qMin keeps chopped from going past the start of an empty stamp.
    const QString start = stamp.chopped(qMin<qsizetype>(1, stamp.size()));
    std::optional<QString> line = files.firstLine(front);
    if (!line)
        line = files.firstLine(rear);
    // With no readable text on either file, the row shows the start stamp without display
    // formatting.
    if (!line)
        return start;
    return stampDisplayText(start) + QLatin1Char('~') + endTimeText(*line);
}

}  // namespace

// A model with a rear camera, or with one camera, decides on its own. Only with no model (0) does
// the source's channel code choose, and any other case fills no list.
RecordingListKind recordingListOf(int modelCode, int channelCode)
{
    if (ModelHasRearCamera(modelCode))
        return RecordingListKind::TwoChannel;
    if (ModelCameraCount(modelCode) == 1)
        return RecordingListKind::OneChannel;
    if (modelCode == 0 && channelCode == CHANNEL_FRONT_AND_REAR)
        return RecordingListKind::TwoChannel;
    if (modelCode == 0 && channelCode == CHANNEL_FRONT_ONLY)
        return RecordingListKind::OneChannel;
    return RecordingListKind::None;
}

RecordingListKind filterHeaderListOf(int modelCode, int channelCode)
{
    const RecordingListKind list = recordingListOf(modelCode, channelCode);
    return list == RecordingListKind::None ? RecordingListKind::OneChannel : list;
}

RecordingListContext RecordingListContext::fromProgramState()
{
    RecordingListContext context;
    context.modelCode = g_ModelCode;
    context.channelCode = g_ChannelCode;
    context.recordStopFound = g_RecordStopFound != FALSE;
    context.sourceRoot = g_SourceRoot;
    return context;
}

QStringList RecordingListRow::cells(RecordingListKind list) const
{
    if (list == RecordingListKind::TwoChannel)
        return {typeCode, frontMark, rearMark, text};
    return {typeCode, text};
}

QString RecordingListRow::cell(RecordingListKind list, int column) const
{
    if (list == RecordingListKind::TwoChannel) {
        switch (column) {
            case 0:
                return typeCode;
            case 1:
                return frontMark;
            case 2:
                return rearMark;
            case 3:
                return text;
            default:
                return {};
        }
    }
    return column == 0 ? typeCode : column == 1 ? text : QString();
}

// Each insert index counts the separators already put in. Once the first '-' sits at 4, the second
// goes at 7 and the colons at 13 and 16, turning the 15 characters of a stamp into 19.
QString stampDisplayText(const QString& stamp)
{
    QString text = stamp;
    // Room for the four separators, so that none of them moves the text again.
    text.reserve(stamp.size() + 4);
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    insertAt(text, 4, QLatin1Char('-'));
    insertAt(text, 7, QLatin1Char('-'));
    insertAt(text, 13, QLatin1Char(':'));
    insertAt(text, 16, QLatin1Char(':'));
    return text;
}

RecordingListRows recordingListRows(const RecordingTable& table, ListFilter filter,
                                    const RecordingListContext& context, RecordingFileAccess& files)
{
    RecordingListRows result;
    result.list = recordingListOf(context.modelCode, context.channelCode);
    if (result.list == RecordingListKind::None)
        return result;
    const int model = context.modelCode;
    // Parking codes are refined only for models that do not keep their telemetry in the MP4 box.
    const bool refines = !ModelKeepsTelemetryInMp4Box(model);
    result.rows.reserve(table.rowCount());

    for (int r = 0; r < table.rowCount(); ++r) {
        const QString front = context.sourceRoot + table.cell(r, RCOL_FRONT_FILE);
        const QString rear = context.sourceRoot + table.cell(r, RCOL_REAR_FILE);
        const int channels = table.number(r, RCOL_CHANNELS);
        const auto ext = RecordingExt(table.number(r, RCOL_EXT));

        RecordingListRow row;
        row.tableRow = r;
        switch (channels) {
            case RCH_SINGLE:
            case RCH_FRONT_ONLY:
                row.frontMark = QStringLiteral("O");
                row.rearMark = QStringLiteral("X");
                break;
            case RCH_REAR_ONLY:
                row.frontMark = QStringLiteral("X");
                row.rearMark = QStringLiteral("O");
                break;
            case RCH_BOTH:
                row.frontMark = row.rearMark = QStringLiteral("O");
                break;
            default:
                break;
        }
        row.typeCode =
            typeCodeOf(table.number(r, RCOL_CATEGORY), table.number(r, RCOL_EVENT_TEXT), context.modelCode);
        row.tail = table.cell(r, RCOL_STAMP).endsWith(QLatin1Char('_'));
        // A ".KSV" row always shows the triangle and two "X" marks, whatever its category, so only
        // the total filter lists it.
        if (ext == REC_EXT_KSV) {
            row.typeCode = QStringLiteral("\u25B6");
            row.frontMark = row.rearMark = QStringLiteral("X");
        }
        // Filtering before the text is built keeps rejected rows from reading files through
        // intervalText.
        if (!passes(filter, row.typeCode))
            continue;

        row.text = ext == REC_EXT_KSV ? intervalText(table, r, front, rear, context, files)
                                      : stampDisplayText(table.cell(r, RCOL_STAMP));
        // Rows whose stamp ends in '_' keep their plain code. A refined "PE" or "PV" is no longer
        // a parking code, but the row has already passed the filter.
        if ((filter == LIST_FILTER_TOTAL || filter == LIST_FILTER_PARKING) && isParkingCode(row.typeCode) &&
            !row.tail && refines)
            row.typeCode = refinedParkingCode(row.typeCode, front, rear, ext, context, files);
        // The '_' is added last, so neither the filter nor the refining sees it.
        if (row.tail)
            row.typeCode += QLatin1Char('_');

        // A one-camera list shows a row that has a rear file twice: the copy first and the moved
        // original second, both with equal texts. applyOneCameraPair tells the two apart by their
        // neighbours.
        if (result.list == RecordingListKind::OneChannel &&
            (channels == RCH_REAR_ONLY || channels == RCH_BOTH))
            result.rows.append(row);
        result.rows.append(std::move(row));
    }
    return result;
}
