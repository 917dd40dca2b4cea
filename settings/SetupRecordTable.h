#pragma once
// Which records of the settings store belong to a model: the current record the settings pages edit,
// and the factory default that Init copies over it and a new settings file is made of. One row a
// model code, so that the store's members are named in one place; the reads of the records
// (CurrentRecordOf, InitDefaultOf, CreateSetupBytes) take them from here and keep only the cases
// that depend on more than the code beside them.

#include "common/ModelTable.h"
#include "settings/LittleEndian.h"
#include "settings/StructSetup.h"

struct SetupRecordRow {
    int code;
    BYTE* (*current)(CStructSetup& store);
    const BYTE* (*factory)(const CStructSetup& store);  // null: no default of the code's own
};

// A member of the store as a function of it, for the table's columns.
template <auto Member>
BYTE* StoreRecord(CStructSetup& store)
{
    return recordBytes(store.*Member);
}

template <auto Member>
const BYTE* StoreDefault(const CStructSetup& store)
{
    return recordBytes(store.*Member);
}

// The 102 record the device keeps depends on the country it is sold in: 82 has its own.
BYTE* CurrentRecord102(CStructSetup& store);

// The VGA family's defaults are one per device (m_Default101[4]) and chosen by the create button.
// The 2300HD and the 7100FHD share the memory form of their current record (m_Current302).
// clang-format off
inline constexpr SetupRecordRow kSetupRecords[] = {
    // code         current record                              factory default
    {MODEL_VGA,     StoreRecord<&CStructSetup::m_Current101>,   nullptr},
    {MODEL_18G,     CurrentRecord102,                           StoreDefault<&CStructSetup::m_Default102>},
    {MODEL_110HD,   StoreRecord<&CStructSetup::m_Current201>,   StoreDefault<&CStructSetup::m_Default201>},
    {MODEL_110SP,   StoreRecord<&CStructSetup::m_Current202>,   StoreDefault<&CStructSetup::m_Default202>},
    {MODEL_110SPW,  StoreRecord<&CStructSetup::m_Current203>,   StoreDefault<&CStructSetup::m_Default203>},
    {MODEL_210HD,   StoreRecord<&CStructSetup::m_Current204>,   StoreDefault<&CStructSetup::m_Default204>},
    {MODEL_210L,    StoreRecord<&CStructSetup::m_Current205>,   StoreDefault<&CStructSetup::m_Default205>},
    {MODEL_260HD,   StoreRecord<&CStructSetup::m_Current206>,   StoreDefault<&CStructSetup::m_Default206>},
    {MODEL_1300HD,  StoreRecord<&CStructSetup::m_Current207>,   StoreDefault<&CStructSetup::m_Default207>},
    {MODEL_510HD,   StoreRecord<&CStructSetup::m_Current301>,   StoreDefault<&CStructSetup::m_Default301>},
    {MODEL_2300HD,  StoreRecord<&CStructSetup::m_Current302>,   StoreDefault<&CStructSetup::m_Default302>},
    {MODEL_3300HD,  StoreRecord<&CStructSetup::m_Current303>,   StoreDefault<&CStructSetup::m_Default303>},
    {MODEL_7100FHD, StoreRecord<&CStructSetup::m_Current302>,   StoreDefault<&CStructSetup::m_Default304>},
    {MODEL_5100FHD, StoreRecord<&CStructSetup::m_Current305>,   StoreDefault<&CStructSetup::m_Default305>},
    {MODEL_6100FHD, StoreRecord<&CStructSetup::m_Current306>,   StoreDefault<&CStructSetup::m_Default306>},
};
// clang-format on

// The row of a code, null for an unknown code.
const SetupRecordRow* SetupRecordRowOf(int code);
