/*
 * Keeps a record's storage split (a deletion-method byte and three percentage shares for normal,
 * event and parking files) in step with the page's radio buttons, slider and labels. fieldsOf maps
 * a model code to a family and the offsets of those bytes. LoadStorageRatio, ClickStorageRatio and
 * MoveStorageRatio each read a Ratio, correct it by family rules, write back only changed bytes
 * (listed in result.writes), then mirror the record into the view. Record bytes 5 and 6 decide
 * whether a by-file-type split has two or three shares.
 */
#include "settings/StorageRatio.h"

#include "common/ModelTable.h"

namespace {

// Hd takes method 0 as by file type and fits the shares to the flags; Inverted303 takes method 1
// as by file type; Checked304 leaves the share checks to CheckStorageRatio.
enum class Family { None, Hd, Inverted303, Checked304 };

// Offsets into the record. The defaults serve only the None family, and every public function
// returns before reading with them.
struct RatioFields {
    Family family = Family::None;
    int method = 13;
    int shares = 14;  // normal, then event and parking
};

RatioFields fieldsOf(int code)
{
    switch (ModelStorageRatioFields(code)) {
        case RATIO_HD:
            return {Family::Hd, 13, 14};
        case RATIO_HD_EARLY:
            // RATIO_HD_EARLY records keep the same four bytes one lower: method at 12 and shares
            // at 13-15.
            return {Family::Hd, 12, 13};
        case RATIO_INVERTED:
            return {Family::Inverted303, 13, 14};
        case RATIO_CHECKED:
            return {Family::Checked304, 13, 14};
        case RATIO_NONE:
            break;
    }
    return {};
}

// Record bytes read as the event and parking flags. Nonzero means on, and for CheckStorageRatio a
// parking value of exactly 2 means three-way.
constexpr int kEventFlag = 5;
constexpr int kParkingFlag = 6;

// The method and shares as the page works on them, written back as a whole.
struct Ratio {
    int method;
    int normal;
    int event;
    int parking;

    int sum() const { return normal + event + parking; }
    bool allNonZero() const { return normal != 0 && event != 0 && parking != 0; }
    void set(int n, int e, int p)
    {
        normal = n;
        event = e;
        parking = p;
    }
};

Ratio readRatio(const RatioFields& f, const BYTE* record)
{
    return {record[f.method], record[f.shares], record[f.shares + 1], record[f.shares + 2]};
}

void writeByte(BYTE* record, std::vector<OptionWrite>& writes, int offset, int value)
{
    // Skips a byte that already holds the value, so writes lists only real changes. The value is
    // compared after truncation to a byte.
    if (record[offset] == BYTE(value))
        return;
    const OptionWrite w{offset, value};
    WriteOptionValue(record, w);
    writes.push_back(w);
}

void writeRatio(const RatioFields& f, BYTE* record, const Ratio& r, std::vector<OptionWrite>& writes)
{
    writeByte(record, writes, f.method, r.method);
    writeByte(record, writes, f.shares, r.normal);
    writeByte(record, writes, f.shares + 1, r.event);
    writeByte(record, writes, f.shares + 2, r.parking);
}

int byTypeValue(const RatioFields& f)
{
    // The method value that means by file type: 1 for Inverted303 and 0 for the other families;
    // timeOrderValue gives the opposite.
    return f.family == Family::Inverted303 ? 1 : 0;
}

int timeOrderValue(const RatioFields& f)
{
    return f.family == Family::Inverted303 ? 0 : 1;
}

// The members mirror the record; the labels show while the method is by file type.
void mirror(const RatioFields& f, const BYTE* record, StorageRatioView& view)
{
    // Reads the record, not the caller's Ratio, so the view shows the bytes as writeRatio left
    // them. ratioShown decides whether RatioLabels draws anything.
    const Ratio r = readRatio(f, record);
    view.ratioShown = r.method == byTypeValue(f);
    view.normal = r.normal;
    view.event = r.event;
    view.parking = r.parking;
}

SliderThumbs thumbs(int value, int span, int twoThumbs)
{
    // A nonzero third argument asks for two thumbs. Callers pass the parking share there for a
    // three-way split and 0 otherwise.
    return SliderThumbs{value, span, twoThumbs != 0};
}

int check304(const BYTE* record, Ratio& r)
{
    // CheckStorageRatio works on byte pointers, so the Ratio is copied out and back. On SRM_NONE
    // it sets the method to 1.
    BYTE method = BYTE(r.method), n = BYTE(r.normal), e = BYTE(r.event), p = BYTE(r.parking);
    const int mode = CheckStorageRatio(record[kParkingFlag], record[kEventFlag], &method, &n, &e, &p);
    r = {method, n, e, p};
    return mode;
}

// The shares of the Hd family by the flags when the method is by file type; the thumbs they give.
SliderThumbs fitHdShares(Ratio& r, bool eventOn, bool parkingOn, bool loading)
{
    // With both flags on there are three shares and two thumbs.
    if (eventOn && parkingOn) {
        // A click accepts zero shares that sum to 100; the next load does not.
        if (r.sum() != 100 || (loading && !r.allNonZero()))
            r.set(40, 30, 30);
        return thumbs(r.normal, r.event, r.parking);
    }
    if (eventOn) {
        // With the event flag alone, a three-way leftover such as 40/30/30 fails the 100 test and
        // becomes 50/50/0. On load 50/50/10 is also reset, while a click keeps it.
        if (r.normal + r.event != 100 || (loading && r.allNonZero()))
            r.set(50, 50, 0);
        return thumbs(r.normal, r.event, 0);
    }
    // Only the parking flag is on here, since both callers deal with both flags off first; parking
    // takes the second share.
    if (r.normal + r.parking != 100 || (loading && r.allNonZero()))
        r.set(50, 0, 50);
    return thumbs(r.normal, r.parking, 0);
}

}  // namespace

// Three-way when the parking flag is exactly 2: each share must be at least 10 and all three must
// sum to 100, else they become 40/30/30. With both flags 0, *deletion is set to 1 and the shares
// are left alone. Otherwise the split is two-way: normal and event must each be at least 10 and
// sum to 100, else 50/50/0. When they pass, parking is untouched, so 30/70/20 stays.
int CheckStorageRatio(BYTE parkingFlag, BYTE eventFlag, BYTE* deletion, BYTE* normal, BYTE* event,
                      BYTE* parking)
{
    if (parkingFlag == 2) {
        if (*normal < 10 || *event < 10 || *parking < 10 || *normal + *event + *parking != 100) {
            *normal = 40;
            *event = 30;
            *parking = 30;
        }
        return SRM_THREE_WAY;
    }
    if (parkingFlag == 0 && eventFlag == 0) {
        *deletion = 1;
        return SRM_NONE;
    }
    if (*normal < 10 || *event < 10 || *normal + *event != 100) {
        *normal = 50;
        *event = 50;
        *parking = 0;
    }
    return SRM_TWO_WAY;
}

bool HasHdRatioFields(int code)
{
    // Only RATIO_HD counts; RATIO_HD_EARLY models have ratio fields but return false here.
    return ModelStorageRatioFields(code) == RATIO_HD;
}

bool HasStorageRatio(int code)
{
    return fieldsOf(code).family != Family::None;
}

StorageRatioResult LoadStorageRatio(int code, BYTE* record)
{
    // Normalises the stored split for display, and the corrections go back into the record and
    // into result.writes. A code with no ratio fields returns an empty result and leaves the
    // record untouched.
    StorageRatioResult result;
    const RatioFields f = fieldsOf(code);
    if (f.family == Family::None)
        return result;
    Ratio r = readRatio(f, record);
    StorageRatioView& view = result.view;
    const bool eventOn = record[kEventFlag] != 0;
    const bool parkingOn = record[kParkingFlag] != 0;

    switch (f.family) {
        case Family::Hd:
            // A by-file-type split needs a flag, so with both flags off method 0 turns into time
            // order. Any nonzero method is stored back as 1.
            if (r.method == 0 && !eventOn && !parkingOn)
                r.method = 1;
            if (r.method != 0) {
                r.method = 1;
                if (r.sum() != 100)
                    r.set(40, 30, 30);
                view.checked = kTimeOrderRadio;
                view.thumbs = thumbs(r.normal, r.event, r.parking);
                view.sliderShown = false;
            } else {
                view.checked = kFileTypeRadio;
                view.thumbs = fitHdShares(r, eventOn, parkingOn, true);
                view.sliderShown = true;
            }
            break;
        case Family::Inverted303:
            // Here method 1 is by file type, and on load a zero share also resets the split to
            // 40/30/30. Any other method value becomes 0, time order.
            if (r.method == 1) {
                if (r.sum() != 100 || !r.allNonZero())
                    r.set(40, 30, 30);
                view.checked = kFileTypeRadio;
                view.sliderShown = true;
            } else {
                r.method = 0;
                if (r.sum() != 100)
                    r.set(40, 30, 30);
                view.checked = kTimeOrderRadio;
                view.sliderShown = false;
            }
            view.thumbs = thumbs(r.normal, r.event, r.parking);
            break;
        case Family::Checked304: {
            // The shares are corrected before the method is read. With both flags off check304 has
            // set method 1, so such a record always loads as time order, with no thumbs set.
            const int mode = check304(record, r);
            if (r.method != 0) {
                r.method = 1;
                view.checked = kTimeOrderRadio;
                view.sliderShown = false;
            } else {
                view.checked = kFileTypeRadio;
                view.thumbs = mode == SRM_THREE_WAY ? thumbs(r.normal, r.event, r.parking)
                                                    : thumbs(r.normal, r.event, 0);
                view.sliderShown = true;
            }
            break;
        }
        case Family::None:
            break;
    }
    // Written before mirror so that the view matches the corrected bytes.
    writeRatio(f, record, r, result.writes);
    mirror(f, record, view);
    return result;
}

StorageRatioResult ClickStorageRatio(int code, BYTE* record, UINT id)
{
    // Handles a click on either radio; any other id, or a code with no ratio fields, gets an empty
    // result.
    StorageRatioResult result;
    const RatioFields f = fieldsOf(code);
    if (f.family == Family::None || (id != kTimeOrderRadio && id != kFileTypeRadio))
        return result;
    Ratio r = readRatio(f, record);
    StorageRatioView& view = result.view;

    if (id == kTimeOrderRadio) {
        r.method = timeOrderValue(f);
        // Checked304 keeps its stored shares on this path; the other families reset to 40/30/30
        // unless the shares sum to 100.
        if (f.family != Family::Checked304 && r.sum() != 100)
            r.set(40, 30, 30);
        view.checked = kTimeOrderRadio;
        view.sliderShown = false;
        writeRatio(f, record, r, result.writes);
        mirror(f, record, view);
        return result;
    }

    const bool eventOn = record[kEventFlag] != 0;
    const bool parkingOn = record[kParkingFlag] != 0;
    switch (f.family) {
        case Family::Hd:
            if (!eventOn && !parkingOn) {
                result.message = kBothFlagsOffMessageId;
                break;
            }
            r.method = 0;
            view.thumbs = fitHdShares(r, eventOn, parkingOn, false);
            break;
        case Family::Inverted303:
            // A click accepts zero shares as long as they sum to 100, unlike a load.
            r.method = 1;
            if (r.sum() != 100)
                r.set(40, 30, 30);
            view.thumbs = thumbs(r.normal, r.event, r.parking);
            break;
        case Family::Checked304: {
            const int mode = check304(record, r);
            // check304 has set r.method to 1 on this path, but the break before writeRatio keeps
            // it out of the record.
            if (mode == SRM_NONE) {
                result.message = kBothFlagsOffMessageId;
                break;
            }
            r.method = 0;
            view.thumbs =
                mode == SRM_THREE_WAY ? thumbs(r.normal, r.event, r.parking) : thumbs(r.normal, r.event, 0);
            break;
        }
        case Family::None:
            break;
    }
    if (result.message != 0) {
        // On a refused click the record is unchanged. The radio returns to the one its stored
        // method selects, and the thumbs are cleared.
        view.checked = record[f.method] == byTypeValue(f) ? kFileTypeRadio : kTimeOrderRadio;
        view.thumbs.reset();
        return result;
    }
    view.checked = kFileTypeRadio;
    view.sliderShown = true;
    writeRatio(f, record, r, result.writes);
    mirror(f, record, view);
    return result;
}

StorageRatioResult MoveStorageRatio(int code, BYTE* record, int first, int second, int activeThumb)
{
    // first and second are slider positions in tens, 0 to 10.
    StorageRatioResult result;
    const RatioFields f = fieldsOf(code);
    if (f.family == Family::None)
        return result;
    Ratio r = readRatio(f, record);
    r.normal = 10 * first;
    // With activeThumb 1 all three shares follow the thumbs: first 4 and second 7 give 40/30/30.
    // Otherwise the one share beside normal takes the rest. Normal 60 with a stored event of 50
    // gives 60/40/0; with a stored event of 0 it gives 60/0/40.
    if (activeThumb == 1) {
        r.event = 10 * (second - first);
        r.parking = 10 * (10 - second);
    } else if (r.event == 0) {
        r.parking = 100 - r.normal;
    } else {
        r.event = 100 - r.normal;
        r.parking = 0;
    }
    writeRatio(f, record, r, result.writes);
    // The method byte is not changed, so the radio follows its stored value.
    result.view.checked = r.method == byTypeValue(f) ? kFileTypeRadio : kTimeOrderRadio;
    result.view.sliderShown = true;
    mirror(f, record, result.view);
    return result;
}

std::vector<RatioLabel> RatioLabels(const StorageRatioView& view, const RECT& radio200, const RECT& radio202)
{
    std::vector<RatioLabel> labels;
    if (!view.ratioShown)
        return labels;
    const int left = radio200.left;
    // The span from the first radio's left to the third radio's right splits into three equal
    // slots: 10 to 310 gives slots of 100 starting at 10, 110 and 210.
    const int w = (radio202.right - left) / 3;
    const auto at = [&](int k, UINT format, int value) {
        labels.push_back(
            {RECT{left + k * w, radio200.top, left + (k + 1) * w, radio200.bottom}, format, value});
    };
    // Zero shares take no slot. A zero normal share with both others set yields no labels.
    if (view.normal != 0 && view.event != 0 && view.parking != 0) {
        at(0, kNormalLabelId, view.normal);
        at(1, kEventLabelId, view.event);
        at(2, kParkingLabelId, view.parking);
    } else if (view.event == 0) {
        at(0, kNormalLabelId, view.normal);
        at(1, kParkingLabelId, view.parking);
    } else if (view.parking == 0) {
        at(0, kNormalLabelId, view.normal);
        at(1, kEventLabelId, view.event);
    }
    return labels;
}
