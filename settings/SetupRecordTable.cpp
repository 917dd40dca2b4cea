/*
 * Resolves model codes to rows of kSetupRecords.
 */
#include "settings/SetupRecordTable.h"

#include "common/ProgramState.h"

BYTE* CurrentRecord102(CStructSetup& store)
{
    // Reads g_CountryCode on each call, so the record follows the country in effect now.
    return g_CountryCode == 82 ? recordBytes(store.m_Current102) : recordBytes(store.m_Current102Intl);
}

const SetupRecordRow* SetupRecordRowOf(int code)
{
    for (const SetupRecordRow& row : kSetupRecords) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}
