/*
 * Applies the settings dialog's rules for one model code: where the tab control and buttons go,
 * which models get Init, and the read, Wi-Fi take-over and saves of the store's current record.
 * SaveOptionRecord and InitOptionRecord copy the record into a RecordSnapshot before they change
 * it, and put the copy back when the file write fails. A refused Wi-Fi text returns before
 * anything is stored, so it needs no restore.
 */
#include "settings/OptionDialogCore.h"

#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/AnsiCodec.h"
#include "settings/DeviceTime.h"
#include "settings/SetupText.h"
#include "settings/StructSetup.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>

#include <algorithm>
#include <cstring>

namespace {

// The record's bytes as they were, put back when a save fails: a 304 save leaves the record in its
// file form, and a dialog that stays open must go on editing the memory form.
class RecordSnapshot {
public:
    // Copies SetupRecordMemorySize(code) bytes of the current record. When the store has no record
    // for the code, nothing is copied and restore does nothing.
    RecordSnapshot(CStructSetup& store, int code)
        : record_(CurrentRecordOf(store, code)), bytes_(SetupRecordMemorySize(code), Qt::Uninitialized)
    {
        if (record_)
            std::memcpy(bytes_.data(), record_, std::size_t(bytes_.size()));
    }
    void restore()
    {
        if (record_)
            std::memcpy(record_, bytes_.constData(), std::size_t(bytes_.size()));
    }

private:
    BYTE* record_;
    QByteArray bytes_;
};

bool tenDigits(const QString& text)
{
    return text.size() == 10 && IsDigitsOnly(text);
}

// Checks first and returns the refusal before any field changes. The old texts are read before the
// writes; read afterwards, they would always match the new texts and no changed flag would be set.
template <typename Record>
UINT takeOver(Record& record, const WifiTexts& texts)
{
    const UINT refused = CheckWifiTexts(texts);
    if (refused != 0)
        return refused;
    const auto kept = [](const char(&field)[kSetupTextSize]) {
        return fromAnsi(ReadSetupText(field), g_CountryCode);
    };
    const QString clientPassword = kept(record.clientPassword);
    const QString hotspotSsid = kept(record.hotspotSsid);
    const QString hotspotPassword = kept(record.hotspotPassword);

    WriteSetupText(record.clientPassword, toAnsi(texts.clientPassword, g_CountryCode));
    WriteSetupText(record.hotspotSsid, toAnsi(texts.hotspotSsid, g_CountryCode));
    WriteSetupText(record.hotspotPassword, toAnsi(texts.hotspotPassword, g_CountryCode));

    if (FieldDiffers(clientPassword, texts.clientPassword))
        record.clientChanged = 1;
    // One flag covers both hotspot texts, so a change to either the SSID or the password sets it.
    if (FieldDiffers(hotspotSsid, texts.hotspotSsid) || FieldDiffers(hotspotPassword, texts.hotspotPassword))
        record.hotspotChanged = 1;
    return 0;
}

SetupFileResult failure(const QString& text)
{
    SetupFileResult result;
    result.errorText = text;
    return result;
}

}  // namespace

// Example: a client from 0 to 800 and a page 600 wide give a = 100 and right = max(100, 700) =
// 700. An odd difference loses half a pixel to integer division.
RECT LayoutTabControlRect(const RECT& placeholder, const RECT& client, const RECT& page)
{
    const int a = (client.Width() - page.Width()) / 2;
    const int b = (client.Height() - page.Height()) / 2;
    const int right = std::max(client.left + a, client.right - a);
    const int bottom = std::max(client.top + b, client.bottom - b);
    return RECT{placeholder.left, placeholder.top, right, bottom};
}

// Example: Init's right at 100, OK's left at 140, OK 80 wide and a window 400 wide give h = 20 and
// m = 200. OK then spans 100-180 and Cancel 220-300, so their 40-pixel gap equals the old gap from
// Init to OK.
OkCancelPlaces CenterOkCancel(const RECT& init, const RECT& ok, const RECT& cancel, int windowWidth)
{
    const int h = (ok.left - init.right) / 2;
    const int m = windowWidth / 2;
    const int w = ok.Width();
    const int okLeft = m - w - h;
    const int cancelLeft = m + h;
    return OkCancelPlaces{RECT{okLeft, ok.top, okLeft + w, ok.bottom},
                          RECT{cancelLeft, cancel.top, cancelLeft + w, cancel.bottom}};
}

bool OptionHasInit(int code)
{
    return !IsVgaModel(code);
}

UINT OptionInitQuestionId(int code)
{
    return ModelHasWifi(code) ? 687 : 686;
}

bool OptionAppliesTimeSetting(int code)
{
    return ModelSetsTimeFromPc(code);
}

SetupFileResult OpenOptionRecord(CStructSetup& store, int code)
{
    // Fails before any read for code 0 or for a store without that record. The time flag is
    // cleared only after a read that succeeded.
    if (code == 0 || !CurrentRecordOf(store, code))
        return failure(QStringLiteral("No settings record for model code %1.").arg(code));
    SetupFileResult result = ReadSetupRecord(store, code, SetupPathOf(code));
    if (result.ok)
        g_TimeChangeConfirmed = FALSE;
    return result;
}

UINT CheckWifiTexts(const WifiTexts& texts)
{
    // The check order decides the message: a bad client password together with a bad SSID reports
    // 765.
    if (!tenDigits(texts.clientPassword))
        return 765;
    const qsizetype ssidLength = texts.hotspotSsid.size();
    if (ssidLength < 1 || ssidLength > 10 || !IsAlphaNumeric(texts.hotspotSsid))
        return 764;
    if (!tenDigits(texts.hotspotPassword))
        return 765;
    return 0;
}

bool FieldDiffers(const QString& kept, const QString& now)
{
    return kept.compare(now, Qt::CaseSensitive) != 0;
}

UINT TakeOverWifiTexts(CStructSetup& store, int code, const WifiTexts& texts)
{
    if (code == MODEL_110SPW)
        return takeOver(store.m_Current203, texts);
    if (code == MODEL_260HD)
        return takeOver(store.m_Current206, texts);
    return 0;
}

OptionSaveResult SaveOptionRecord(CStructSetup& store, int code, const WifiTexts* wifi)
{
    OptionSaveResult result;
    // The snapshot comes before the take-over, so a failed write also undoes the stored Wi-Fi
    // texts and changed flags. A refusal returns without restoring because nothing was stored.
    RecordSnapshot before(store, code);
    if (wifi) {
        result.refusedId = TakeOverWifiTexts(store, code, *wifi);
        if (result.refusedId != 0)
            return result;
    }
    result.file = SaveSetupRecord(store, code, SetupPathOf(code));
    if (!result.file.ok)
        before.restore();
    return result;
}

SetupFileResult InitOptionRecord(CStructSetup& store, int code)
{
    if (!OptionHasInit(code) || !CurrentRecordOf(store, code))
        return failure(QStringLiteral("Model code %1 has no factory reset.").arg(code));
    // Taken before the defaults go in, so a failed write gives the dialog back the record it was
    // editing.
    RecordSnapshot before(store, code);
    ApplyInitDefaults(store, code);
    SetupFileResult result = SaveSetupRecord(store, code, SetupPathOf(code));
    if (!result.ok)
        before.restore();
    return result;
}

QString SetupFailureText(const SetupFileResult& result)
{
    const QString file = QDir::toNativeSeparators(result.path);
    // Without a path only the reason shows. Otherwise the path stands on its own line above the
    // reason, and the whole text is cut to 500 characters.
    const QString text = file.isEmpty() ? result.errorText : file + QStringLiteral("\n") + result.errorText;
    return text.left(500);
}
