#pragma once
// The settings store: a factory-default and a current record for every model code, filled by the
// constructor. Its owners read and write the records directly. The 304 conversions and serialisation
// are static so that callers with a record buffer of their own can use them without a store.

#include "settings/SetupFile304.h"
#include "settings/SetupRecord101.h"
#include "settings/SetupRecord201.h"
#include "settings/SetupRecord202.h"
#include "settings/SetupRecord203.h"
#include "settings/SetupRecord204.h"
#include "settings/SetupRecord205.h"
#include "settings/SetupRecord206.h"
#include "settings/SetupRecord207.h"
#include "settings/SetupRecord301.h"
#include "settings/SetupRecord302.h"
#include "settings/SetupRecord303.h"
#include "settings/SetupRecord305.h"

#include <QtCore/QString>

class QIODevice;

// Bytes 44-47 of the 303 default. The player never reads them; a new file simply carries zero there.
inline constexpr DWORD kDefault303Reserved44 = 0;

// Player settings that hold the Wi-Fi factory passwords of the 203 and 206 defaults.
inline constexpr const char* kWifiClientPasswordSetting = "WifiFactoryClientPassword";
inline constexpr const char* kWifiHotspotPasswordSetting = "WifiFactoryHotspotPassword";

class CStructSetup {
public:
    CStructSetup();
    ~CStructSetup() = default;

    void InitDefaults();

    // Converts a 179-byte 304 record in place between its memory form and its file form; only the
    // bytes that carry the converted fields change. Always 1.
    static int ConvertRecord304(BYTE* record, BOOL toFile);

    // Writes the record as SetupFile304 at the device's position (converting it to file form first,
    // which it keeps), or reads one: template bytes first when given, then as many file bytes as the
    // device holds, then the conversion to memory form. 0 when record is null, else 1; a write that
    // does not take all 89 bytes is also reported through writeError when given.
    static int SerializeRecord304(const BYTE* templ, QIODevice& file, BOOL write, BYTE* record,
                                  QString* writeError = nullptr);

    // Sets the bytes of the 304 default that differ from the 302 default, on a record in file form.
    static BYTE* InitDefaults304(BYTE* record);
    void InitDefaults305();
    void InitDefaults306();

    SetupRecord101 m_Default101[4];  // KCV-15, KCV-15G, KCV-17, KCV-17G
    SetupRecord101 m_Current101;
    SetupRecord201 m_Default201, m_Current201;
    SetupRecord202 m_Default202, m_Current202;
    SetupRecord203 m_Default203, m_Current203;
    SetupRecord204 m_Default204, m_Current204;
    SetupRecord205 m_Default205, m_Current205;
    SetupRecord206 m_Default206, m_Current206;
    SetupRecord207 m_Default207, m_Current207;
    SetupRecord101 m_Default102, m_Current102;          // country 82
    SetupRecord101 m_Default102Intl, m_Current102Intl;  // every other country
    SetupRecord301 m_Default301, m_Current301;
    SetupRecord301 m_Default301B;               // the 24 fps firmware, byte 0 = 2
    SetupRecord302 m_Default302, m_Current302;  // m_Current302 is also the current record of 304
    SetupRecord303 m_Default303, m_Current303;
    SetupRecord302 m_Default304;  // memory form; also the template for reading a 304 file
    SetupRecord305 m_Default305, m_Current305;
    SetupRecord305 m_Default306, m_Current306;

private:
    // The steps of InitDefaults, in its order: 301B copies 301, the current records copy the
    // defaults before them, and 304 is derived from 302.
    void InitDefaults101();
    void InitDefaults201();
    void InitDefaults202();
    void InitDefaults203();
    void InitDefaults204();
    void InitDefaults205();
    void InitDefaults206();
    void InitDefaults207();
    void InitDefaults301();
    void InitDefaults302();
    void InitDefaults303();
    void InitCurrentRecords();
    void InitDefault304FromDefault302();
};

inline constexpr int kSetupRecordSize302 = int(sizeof(SetupRecord302));
