#include "settings/StructSetup.h"

#include "common/ProgramState.h"
#include "platform/AnsiCodec.h"
#include "platform/Registry.h"
#include "settings/CutLevels.h"

#include <QtCore/QIODevice>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t kMaskCells0To43 = 0x00000FFFFFFFFFFFull;
constexpr std::uint64_t kMaskCells302 = 0x0000FFFFFFFFFF03ull;  // bits 0-1 and 8-47
constexpr float kMonthlyVolts302[12] = {12.4f, 12.4f, 12.2f, 12.0f, 12.0f, 12.0f,
                                        12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.2f};

// Bytes 0-17 shared by 201-204, 206, 207 and 301; each default then changes its own few.
template <typename Record>
void fillCommonHead(Record& r, BYTE fwMajor, BYTE fwMinor)
{
    const BYTE head[18] = {fwMajor, fwMinor, 0, 76, 1, 2, 2, 0, 1, 0, 0, 1, 0, 1, 30, 40, 30, 1};
    std::memcpy(recordBytes(r), head, sizeof head);
}

template <typename Record>
void zero(Record& r)
{
    std::memset(recordBytes(r), 0, sizeof(Record));
}

// The factory Wi-Fi passwords live in player settings, so that the program carries no password of
// its own beyond their default values.
QByteArray wifiFactoryPassword(const char* setting, const char* factoryValue)
{
    QString text = QString::fromLatin1(factoryValue);
    RegGetString(QString::fromLatin1(kPlayerRegistryKey), QString::fromLatin1(setting), text);
    return toAnsi(text, g_CountryCode);
}

template <typename Record>
void fillWifiTexts(Record& r, const char* clientSsid)
{
    WriteSetupText(r.clientSsid, clientSsid);
    WriteSetupText(r.clientPassword, wifiFactoryPassword(kWifiClientPasswordSetting, "7391048265"));
    WriteSetupText(r.hotspotSsid, "KCV110SPW");
    WriteSetupText(r.hotspotPassword, wifiFactoryPassword(kWifiHotspotPasswordSetting, "5938412076"));
}

std::int16_t tenthsOf(float volts)
{
    // A float outside the i16 range, or NaN, has no defined conversion; clamp it instead.
    const double tenths = std::round(double(volts) * 10.0);
    if (std::isnan(tenths))
        return 0;
    if (tenths <= std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    if (tenths >= std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return std::int16_t(tenths);
}

// Offset in the 179-byte memory record of each byte of the 89-byte file.
int recordOffsetOfFileByte(int fileOffset)
{
    if (fileOffset <= 32)
        return fileOffset;
    if (fileOffset <= 34)
        return fileOffset + 1;
    if (fileOffset <= 38)
        return fileOffset + 2;
    return fileOffset + 90;
}

}  // namespace

CStructSetup::CStructSetup()
{
    InitDefaults();
}

void CStructSetup::InitDefaults()
{
    InitDefaults101();
    InitDefaults201();
    InitDefaults202();
    InitDefaults203();
    InitDefaults204();
    InitDefaults205();
    InitDefaults206();
    InitDefaults207();
    InitDefaults301();
    InitDefaults302();
    InitDefaults303();
    InitCurrentRecords();
    InitDefault304FromDefault302();

    InitDefaults305();
    m_Current305 = m_Default305;
    InitDefaults306();
    m_Current306 = m_Default306;
}

// The four VGA models and both 102 variants share one record; they differ in firmware and mode only.
void CStructSetup::InitDefaults101()
{
    SetupRecord101& vga = m_Default101[0];
    zero(vga);
    const BYTE reserved0[8] = {3, 1, 1, 1, 2, 3, 1, 1};
    std::memcpy(vga.reserved0, reserved0, sizeof reserved0);
    vga.illumination = 2;
    vga.reserved9 = 2;
    vga.fwMajorPlus10 = 12;
    vga.fwMinor = 2;
    vga.timeZone = 79;
    vga.reserved16 = 1.0f;
    vga.reserved20 = 0.0f;
    const BYTE reserved24[5] = {1, 1, 2, 1, 1};
    std::memcpy(vga.reserved24, reserved24, sizeof reserved24);
    vga.year = 2011;
    vga.month = 1;
    vga.day = 1;
    vga.reserved36 = 4;
    vga.recordingMode = 3;
    vga.recordingVolume = 3;
    vga.parkingMode = 1;
    vga.impactSensitivityParking = 2;
    vga.impactSensitivityDriving = 2;
    vga.parkingEntryLevel = 2;
    vga.deleteByDate = 1;
    vga.audioOn = 0;
    m_Default101[1] = m_Default101[2] = m_Default101[3] = vga;
    m_Default102 = m_Default102Intl = vga;
    const auto setVariant = [](SetupRecord101& r, BYTE major, BYTE minor, BYTE mode) {
        r.fwMajorPlus10 = major;
        r.fwMinor = minor;
        r.recordingMode = mode;
    };
    setVariant(m_Default101[1], 11, 2, 3);
    setVariant(m_Default101[2], 13, 2, 2);
    setVariant(m_Default101[3], 12, 2, 2);
    setVariant(m_Default102, 1, 4, 2);
    setVariant(m_Default102Intl, 1, 4, 2);
    m_Default102Intl.audioOn = 0;
}

// The head and the fields below set every byte, so the record is not cleared first.
void CStructSetup::InitDefaults201()
{
    fillCommonHead(m_Default201, 2, 4);
    m_Default201.parkingEntryLevel = 1;
    m_Default201.motionMask = kMaskCells0To43;
}

// The head and the fields below set every byte, so the record is not cleared first.
void CStructSetup::InitDefaults202()
{
    fillCommonHead(m_Default202, 1, 5);
    m_Default202.modelId = 10;
    m_Default202.voiceOff = 0;
    m_Default202.voiceVolume = 1;
    m_Default202.parkingEntryLevel = 1;
    m_Default202.frontLed = 1;
    m_Default202.motionMask = kMaskCells0To43;
}

// A Wi-Fi model: its texts carry the factory network names and passwords.
void CStructSetup::InitDefaults203()
{
    zero(m_Default203);
    fillCommonHead(m_Default203, 1, 2);
    m_Default203.impactSensitivityParking = 2;
    m_Default203.motionSensitivityParking = 3;
    m_Default203.modelId = 12;
    m_Default203.voiceVolume = 1;
    m_Default203.frontLedOn = 1;
    m_Default203.parkingEntryLevel = 1;
    m_Default203.frontLed = 1;
    m_Default203.motionMask = kMaskCells0To43;
    m_Default203.reserved48[0] = 1;
    fillWifiTexts(m_Default203, "KCV-110_000000");
    m_Default203.wifiMode = 1;
}

// Cleared first: the head and the fields below leave some of the record's bytes unset.
void CStructSetup::InitDefaults204()
{
    zero(m_Default204);
    fillCommonHead(m_Default204, 1, 3);
    m_Default204.recordingMode = 1;
    m_Default204.modelId = 20;
    m_Default204.year = 2012;
    m_Default204.month = 1;
    m_Default204.day = 1;
    m_Default204.parkingEntryLevel = 1;
    m_Default204.motionMask = kMaskCells0To43;
}

// The one 2xx layout without the common head, so its fields are set one by one.
void CStructSetup::InitDefaults205()
{
    zero(m_Default205);
    SetupRecord205& d205 = m_Default205;
    d205.fwMajor = 1;
    d205.fwMinor = 3;
    d205.timeZone = 9;
    d205.reserved4 = 1;
    d205.impactSensitivityDriving = 2;
    d205.parkingMode = 2;
    d205.impactSensitivityParking = 2;
    d205.motionSensitivityParking = 2;
    d205.impactAlarm = 1;
    d205.deleteMethod = 1;
    d205.storageNormal = 30;
    d205.storageEvent = 40;
    d205.storageParking = 30;
    d205.cutoffVoltage = 2;
    d205.modelId = 21;
    d205.year = 2014;
    d205.month = 1;
    d205.day = 1;
    d205.frontLed = 1;
    d205.motionMask = kMaskCells0To43;
}

// Like 203 a Wi-Fi model, with the same passwords under its own network name.
void CStructSetup::InitDefaults206()
{
    zero(m_Default206);
    fillCommonHead(m_Default206, 1, 5);
    m_Default206.recordingMode = 1;
    m_Default206.speedDisplayOff = 0;
    m_Default206.modelId = 25;
    m_Default206.year = 2012;
    m_Default206.month = 1;
    m_Default206.day = 1;
    m_Default206.parkingEntryLevel = 1;
    m_Default206.motionMask = kMaskCells0To43;
    fillWifiTexts(m_Default206, "KCV-260_000000");
    m_Default206.wifiMode = 1;
}

// Cleared first: the head and the fields below leave some of the record's bytes unset.
void CStructSetup::InitDefaults207()
{
    zero(m_Default207);
    fillCommonHead(m_Default207, 1, 3);
    m_Default207.modelId = 11;
    m_Default207.voiceVolume = 1;
    m_Default207.year = 2013;
    m_Default207.month = 1;
    m_Default207.day = 1;
    m_Default207.parkingEntryLevel = 1;
    m_Default207.motionMask = kMaskCells0To43;
}

// The 24 fps firmware (301B) differs from the 301 default in its firmware bytes only.
void CStructSetup::InitDefaults301()
{
    zero(m_Default301);
    fillCommonHead(m_Default301, 1, 2);
    m_Default301.modelId = 50;
    m_Default301.year = 2012;
    m_Default301.month = 1;
    m_Default301.day = 1;
    m_Default301.rearBrightness = 1;
    m_Default301.motionMaskFront = kMaskCells0To43;
    m_Default301.motionMaskRear = kMaskCells0To43;
    m_Default301B = m_Default301;
    m_Default301B.fwMajor = 2;
    m_Default301B.fwMinor = 1;
}

// The two-channel record that 304 builds on; its cut-off levels follow the month.
void CStructSetup::InitDefaults302()
{
    zero(m_Default302);
    SetupRecord302& d302 = m_Default302;
    d302.fwMajor = 2;
    d302.recordingVolume = 2;
    d302.impactSensitivityDriving = 2;
    d302.parkingMode = 2;
    d302.impactSensitivityParking = 2;
    d302.motionSensitivityParking = 2;
    d302.deleteMethod = 1;
    d302.storageNormal = 30;
    d302.storageEvent = 40;
    d302.storageParking = 30;
    d302.speedDisplayOff = 1;
    d302.modelId = 200;
    d302.year = 2013;
    d302.month = 1;
    d302.day = 1;
    d302.hour = 1;
    d302.minute = 1;
    d302.voiceOff = 0;
    d302.voiceVolume = 1;
    d302.reserved32 = 2;
    d302.reserved33 = 3;
    d302.cutoffTime = 1;
    d302.reserved36 = 90;
    d302.lcdStandby = 2;
    d302.lcdBrightness = 1;
    d302.reserved40 = 1;
    d302.timeZone = 9;
    d302.protectedFiles = 0;
    d302.reserved53 = 1;
    for (int m = 0; m < 12; ++m)
        d302.cutoffLevels.set(m, kMonthlyVolts302[m]);
    d302.motionMaskFront = kMaskCells302;
    d302.motionMaskRear = kMaskCells302;
    d302.releaseVoiceGuide = 1;
    d302.cutoffMode = 0;
}

// A layout of its own without the common head, down to the clock and the writer's tag.
void CStructSetup::InitDefaults303()
{
    zero(m_Default303);
    SetupRecord303& d303 = m_Default303;
    d303.fwMajor = 1;
    d303.frameRate = 1;
    d303.timeZone = 21;
    d303.reserved4 = 90;
    d303.impactSensitivityDriving = 1;
    d303.impactSensitivityParking = 1;
    d303.motionSensitivityParking = 1;
    d303.storageNormal = 30;
    d303.storageEvent = 40;
    d303.storageParking = 30;
    d303.preview = 7;
    d303.modelId = 210;
    d303.year = 2014;
    d303.month = 10;
    d303.day = 30;
    d303.hour = 11;
    d303.minute = 15;
    d303.recordingVolume = 1;
    d303.lcdStandby = 30;
    d303.cutoffVoltage = 120;
    d303.cutoffTime = 24;
    d303.lcdBrightness = 2;
    d303.pipPosition = 3;
    std::memcpy(d303.writerTag, "Q7BB", 4);
    d303.reserved44 = kDefault303Reserved44;
}

// Every current record starts as its default; 101 as the first VGA model, 304 shares 302's.
void CStructSetup::InitCurrentRecords()
{
    m_Current101 = m_Default101[0];
    m_Current102 = m_Default102;
    m_Current102Intl = m_Default102Intl;
    m_Current301 = m_Default301;
    m_Current302 = m_Default302;
    m_Current201 = m_Default201;
    m_Current202 = m_Default202;
    m_Current203 = m_Default203;
    m_Current204 = m_Default204;
    m_Current205 = m_Default205;
    m_Current206 = m_Default206;
    m_Current207 = m_Default207;
    m_Current303 = m_Default303;
}

// 304 keeps 302's memory layout: its own bytes are set in file form, where they are plain bytes.
void CStructSetup::InitDefault304FromDefault302()
{
    zero(m_Default304);
    m_Default304 = m_Default302;
    ConvertRecord304(recordBytes(m_Default304), TRUE);
    InitDefaults304(recordBytes(m_Default304));
    ConvertRecord304(recordBytes(m_Default304), FALSE);
}

int CStructSetup::ConvertRecord304(BYTE* record, BOOL toFile)
{
    if (toFile) {
        record[130] = BYTE(getLe<std::int32_t>(record + 53));
        record[132] = BYTE(getLe<std::int32_t>(record + 125));
        record[170] = BYTE(getLe<std::int32_t>(record + 121));
        record[3] = BYTE(getLe<std::int32_t>(record + 41));
        for (int m = 0; m < 12; ++m)
            setLe<std::int16_t>(record + 133 + 2 * m, tenthsOf(getLe<float>(record + 57 + 4 * m)));
        const std::int32_t protectedFiles = getLe<std::int32_t>(record + 49);
        record[129] = protectedFiles == 0 ? 0 : protectedFiles == 20 ? 2 : protectedFiles == 30 ? 3 : 1;
    } else {
        setLe<std::int32_t>(record + 53, record[130]);
        setLe<std::int32_t>(record + 125, record[132]);
        setLe<std::int32_t>(record + 121, record[170]);
        setLe<std::int32_t>(record + 41, std::int8_t(record[3]));
        for (int m = 0; m < 12; ++m)
            setLe<float>(record + 57 + 4 * m, float(getLe<std::int16_t>(record + 133 + 2 * m)) / 10.0f);
        const BYTE code = record[129];
        setLe<std::int32_t>(record + 49, code == 0 ? 0 : code == 2 ? 20 : code == 3 ? 30 : 10);
    }
    return 1;
}

int CStructSetup::SerializeRecord304(const BYTE* templ, QIODevice& file, BOOL write, BYTE* record,
                                     QString* writeError)
{
    if (!record)
        return 0;
    constexpr int fileSize = int(sizeof(SetupFile304));
    BYTE bytes[fileSize];
    if (write) {
        ConvertRecord304(record, TRUE);
        for (int i = 0; i < fileSize; ++i)
            bytes[i] = record[recordOffsetOfFileByte(i)];
        const qint64 written = file.write(reinterpret_cast<const char*>(bytes), fileSize);
        if (written != fileSize && writeError) {
            *writeError = file.errorString();
            if (writeError->isEmpty() || written >= 0)
                *writeError = QStringLiteral("Only %1 of %2 bytes could be written.")
                                  .arg(qMax<qint64>(written, 0))
                                  .arg(fileSize);
        }
        return 1;
    }
    if (templ)
        std::memcpy(record, templ, sizeof(SetupRecord302));
    // A short file fills only the bytes it holds, even half of an i16; the rest keeps its values.
    const qint64 got = file.read(reinterpret_cast<char*>(bytes), fileSize);
    for (int i = 0; i < got; ++i)
        record[recordOffsetOfFileByte(i)] = bytes[i];
    ConvertRecord304(record, FALSE);
    return 1;
}

BYTE* CStructSetup::InitDefaults304(BYTE* record)
{
    const auto set = [record](int offset, std::initializer_list<BYTE> values) {
        for (BYTE v : values)
            record[offset++] = v;
    };
    set(0, {1, 0});
    set(3, {9, 2, 2, 2, 0, 2, 0});
    set(11, {1, 0, 1, 40, 30, 30, 1, 0, 77});
    set(29, {2, 0, 0});
    set(34, {3, 0});
    set(37, {1, 3, 1});
    record[129] = 1;
    setLe<std::int32_t>(record + 53, 1);
    setLe<std::int32_t>(record + 121, 0);
    setLe<std::int32_t>(record + 125, 0);
    set(157, {0, 0, 0, 6, 0, 0, 6, 6, 7, 7, 1, 1, 0});
    set(171, {0, 2, 2, 0, 2, 2, 0, 0});
    return record;
}

namespace {

void fillDefault305(SetupRecord305& r)
{
    zero(r);
    r.fwMajor = 1;
    r.timeZone = 9;
    r.recordingVolume = 2;
    r.impactSensitivityDriving = 2;
    r.parkingMode = 2;
    r.impactSensitivityParking = 2;
    r.motionSensitivityParking = 1;
    r.deleteMethod = 1;
    r.storageNormal = 40;
    r.storageEvent = 30;
    r.storageParking = 30;
    r.speedDisplayOff = 1;
    r.modelId = 55;
    r.voiceGuidance = 2;
    r.fwPatch = 4;
    r.cutoffTime = 3;
    r.lcdStandby = 1;
    r.lcdBrightness = 3;
    r.lcdScreenSaver = 1;
    r.protectedFiles = 3;
    for (int m = 0; m < 12; ++m)
        r.cutoffLevels.set(m, g_MonthlyCutDefaults12V[m]);
    r.motionRectRearX0 = 6;
    r.motionRectFrontXSpan = 6;
    r.motionRectRearXSpan = 6;
    r.motionRectFrontYSpan = 7;
    r.motionRectRearYSpan = 7;
    r.reserved77[0] = 1;
    r.reserved77[1] = 1;
    r.ldwsSensitivity = 2;
    r.ldwsSpeed = 2;
    r.fcwsSpeed = 2;
}

}  // namespace

void CStructSetup::InitDefaults305()
{
    fillDefault305(m_Default305);
}

void CStructSetup::InitDefaults306()
{
    fillDefault305(m_Default306);
    m_Default306.modelId = 51;
    m_Default306.bitrate = 1;
    m_Default306.fwPatch = 0;
    // A store built while a QHD card is open carries that model's protected-files code.
    m_Default306.protectedFiles = g_IsQhdModel ? 0 : 3;
}
