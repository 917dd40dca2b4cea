// The records a model's settings come from: every create button's file and every code's current and
// Init record, as fingerprints taken of the store before its members were named in one table, so that
// a row that names the wrong member, or a case lost on the way, shows as a changed file.

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/SetupFile.h"
#include "settings/StructSetup.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

// Taken from the store before the table: a country, then a create button and its file, or a code
// with its current record's and Init default's places in the store, the default's bytes, and Init's
// result and the current record after it.
const char* const kExpected = R"(82 create 158 3c1de83539c0d7bf
82 create 160 41d9a5b86db3c9a8
82 create 161 ad045c25c99007b7
82 create 162 c9bbb09e25118e8a
82 create 163 27f63e69bc4cf6f1
82 create 150 5d156ecc53fdbb8f
82 create 151 9f9da6958e2b0221
82 create 152 3b3cacb61c7e51d5
82 create 154 532447cb0ab1d52d
82 create 155 1d304dc00a6e8e3e
82 create 156 ff9163f97588bee0
82 create 149 2c8d0e591f64a187
82 create 159 fbf5af308465e49b
82 create 1000 b871456bb3c99eda
82 create 153 88b40cc107521c85
82 create 157 e8d467a4366daf9b
82 create 1021 9c5ee5e9ca14e0cc
82 create 1191 0c0a8dbc81c38151
82 create 1190 044b61eb207094b6
82 create 1187 ba279331b15acef4
82 create 1188 0c0a8dbc81c38151
82 code 101 fw 1 current 192 init - - applied 0 3c1de83539c0d7bf
82 code 101 fw 2 current 192 init - - applied 0 3c1de83539c0d7bf
82 code 102 fw 1 current 1264 init - - applied 0 27f63e69bc4cf6f1
82 code 102 fw 2 current 1264 init - - applied 0 27f63e69bc4cf6f1
82 code 201 fw 1 current 270 init 240 5d156ecc53fdbb8f applied 1 5d156ecc53fdbb8f
82 code 201 fw 2 current 270 init 240 5d156ecc53fdbb8f applied 1 5d156ecc53fdbb8f
82 code 202 fw 1 current 337 init 300 9f9da6958e2b0221 applied 1 9f9da6958e2b0221
82 code 202 fw 2 current 337 init 300 9f9da6958e2b0221 applied 1 9f9da6958e2b0221
82 code 203 fw 1 current 529 init 374 3b3cacb61c7e51d5 applied 1 bd2e6e7da28b2255
82 code 203 fw 2 current 529 init 374 3b3cacb61c7e51d5 applied 1 bd2e6e7da28b2255
82 code 204 fw 1 current 722 init 684 532447cb0ab1d52d applied 1 532447cb0ab1d52d
82 code 204 fw 2 current 722 init 684 532447cb0ab1d52d applied 1 532447cb0ab1d52d
82 code 205 fw 1 current 800 init 760 1d304dc00a6e8e3e applied 1 1d304dc00a6e8e3e
82 code 205 fw 2 current 800 init 760 1d304dc00a6e8e3e applied 1 1d304dc00a6e8e3e
82 code 206 fw 1 current 986 init 840 ff9163f97588bee0 applied 1 be7b365ff7861de8
82 code 206 fw 2 current 986 init 840 ff9163f97588bee0 applied 1 be7b365ff7861de8
82 code 207 fw 1 current 1174 init 1132 2c8d0e591f64a187 applied 1 2c8d0e591f64a187
82 code 207 fw 2 current 1174 init 1132 2c8d0e591f64a187 applied 1 2c8d0e591f64a187
82 code 301 fw 1 current 1452 init 1408 fbf5af308465e49b applied 1 fbf5af308465e49b
82 code 301 fw 2 current 1452 init 1496 b871456bb3c99eda applied 1 b871456bb3c99eda
82 code 302 fw 1 current 1719 init 1540 c4bef769f8cdbf95 applied 1 c4bef769f8cdbf95
82 code 302 fw 2 current 1719 init 1540 c4bef769f8cdbf95 applied 1 c4bef769f8cdbf95
82 code 303 fw 1 current 1946 init 1898 e8d467a4366daf9b applied 1 737cbafd1e34a604
82 code 303 fw 2 current 1946 init 1898 e8d467a4366daf9b applied 1 737cbafd1e34a604
82 code 304 fw 1 current 1719 init 1994 0258bacfbfce67ad applied 1 0258bacfbfce67ad
82 code 304 fw 2 current 1719 init 1994 0258bacfbfce67ad applied 1 0258bacfbfce67ad
82 code 305 fw 1 current 2261 init 2173 0c0a8dbc81c38151 applied 1 0c0a8dbc81c38151
82 code 305 fw 2 current 2261 init 2173 0c0a8dbc81c38151 applied 1 0c0a8dbc81c38151
82 code 306 fw 1 current 2437 init 2349 044b61eb207094b6 applied 1 044b61eb207094b6
82 code 306 fw 2 current 2437 init 2349 044b61eb207094b6 applied 1 044b61eb207094b6
82 code 0 fw 1 current - init - - applied 0 -
82 code 0 fw 2 current - init - - applied 0 -
82 code 999 fw 1 current - init - - applied 0 -
82 code 999 fw 2 current - init - - applied 0 -
1 create 158 3c1de83539c0d7bf
1 create 160 41d9a5b86db3c9a8
1 create 161 ad045c25c99007b7
1 create 162 c9bbb09e25118e8a
1 create 163 27f63e69bc4cf6f1
1 create 150 5d156ecc53fdbb8f
1 create 151 9f9da6958e2b0221
1 create 152 3b3cacb61c7e51d5
1 create 154 532447cb0ab1d52d
1 create 155 1d304dc00a6e8e3e
1 create 156 ff9163f97588bee0
1 create 149 2c8d0e591f64a187
1 create 159 fbf5af308465e49b
1 create 1000 b871456bb3c99eda
1 create 153 88b40cc107521c85
1 create 157 e8d467a4366daf9b
1 create 1021 9c5ee5e9ca14e0cc
1 create 1191 0c0a8dbc81c38151
1 create 1190 044b61eb207094b6
1 create 1187 ba279331b15acef4
1 create 1188 0c0a8dbc81c38151
1 code 101 fw 1 current 192 init - - applied 0 3c1de83539c0d7bf
1 code 101 fw 2 current 192 init - - applied 0 3c1de83539c0d7bf
1 code 102 fw 1 current 1360 init - - applied 0 27f63e69bc4cf6f1
1 code 102 fw 2 current 1360 init - - applied 0 27f63e69bc4cf6f1
1 code 201 fw 1 current 270 init 240 5d156ecc53fdbb8f applied 1 5d156ecc53fdbb8f
1 code 201 fw 2 current 270 init 240 5d156ecc53fdbb8f applied 1 5d156ecc53fdbb8f
1 code 202 fw 1 current 337 init 300 9f9da6958e2b0221 applied 1 9f9da6958e2b0221
1 code 202 fw 2 current 337 init 300 9f9da6958e2b0221 applied 1 9f9da6958e2b0221
1 code 203 fw 1 current 529 init 374 3b3cacb61c7e51d5 applied 1 bd2e6e7da28b2255
1 code 203 fw 2 current 529 init 374 3b3cacb61c7e51d5 applied 1 bd2e6e7da28b2255
1 code 204 fw 1 current 722 init 684 532447cb0ab1d52d applied 1 532447cb0ab1d52d
1 code 204 fw 2 current 722 init 684 532447cb0ab1d52d applied 1 532447cb0ab1d52d
1 code 205 fw 1 current 800 init 760 1d304dc00a6e8e3e applied 1 1d304dc00a6e8e3e
1 code 205 fw 2 current 800 init 760 1d304dc00a6e8e3e applied 1 1d304dc00a6e8e3e
1 code 206 fw 1 current 986 init 840 ff9163f97588bee0 applied 1 be7b365ff7861de8
1 code 206 fw 2 current 986 init 840 ff9163f97588bee0 applied 1 be7b365ff7861de8
1 code 207 fw 1 current 1174 init 1132 2c8d0e591f64a187 applied 1 2c8d0e591f64a187
1 code 207 fw 2 current 1174 init 1132 2c8d0e591f64a187 applied 1 2c8d0e591f64a187
1 code 301 fw 1 current 1452 init 1408 fbf5af308465e49b applied 1 fbf5af308465e49b
1 code 301 fw 2 current 1452 init 1496 b871456bb3c99eda applied 1 b871456bb3c99eda
1 code 302 fw 1 current 1719 init 1540 c4bef769f8cdbf95 applied 1 c4bef769f8cdbf95
1 code 302 fw 2 current 1719 init 1540 c4bef769f8cdbf95 applied 1 c4bef769f8cdbf95
1 code 303 fw 1 current 1946 init 1898 e8d467a4366daf9b applied 1 737cbafd1e34a604
1 code 303 fw 2 current 1946 init 1898 e8d467a4366daf9b applied 1 737cbafd1e34a604
1 code 304 fw 1 current 1719 init 1994 0258bacfbfce67ad applied 1 0258bacfbfce67ad
1 code 304 fw 2 current 1719 init 1994 0258bacfbfce67ad applied 1 0258bacfbfce67ad
1 code 305 fw 1 current 2261 init 2173 0c0a8dbc81c38151 applied 1 0c0a8dbc81c38151
1 code 305 fw 2 current 2261 init 2173 0c0a8dbc81c38151 applied 1 0c0a8dbc81c38151
1 code 306 fw 1 current 2437 init 2349 044b61eb207094b6 applied 1 044b61eb207094b6
1 code 306 fw 2 current 2437 init 2349 044b61eb207094b6 applied 1 044b61eb207094b6
1 code 0 fw 1 current - init - - applied 0 -
1 code 0 fw 2 current - init - - applied 0 -
1 code 999 fw 1 current - init - - applied 0 -
1 code 999 fw 2 current - init - - applied 0 -)";

// Pins down, byte for byte, what the settings code produces for every create button and model
// code, under two country values, by comparing one joined text with kExpected. For each country,
// the program state is reset, g_CountryCode is set and an untouched CStructSetup is built. Each
// button id then adds one line with the fingerprint of CreateSetupBytes. Each model code, under
// fwMajor 1 and 2, adds one line read from a fresh store: where its current record and Init
// default lie, the default's fingerprint, ApplyInitDefaults' result and the current record's
// fingerprint afterwards. A missing record prints "-" in place of an offset or fingerprint.
QString fingerprint(const QByteArray& bytes)
{
    // The first 16 hex digits of the SHA-1 hash, so 64 bits of it. Changing the algorithm or the
    // length changes every fingerprint in kExpected, even when no record's bytes have changed.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

QString recordFingerprint(const BYTE* record, int code)
{
    // A code with no Init default, such as 101 or 102, shows "init - -" in kExpected. That comes
    // from this branch and from offsetIn's.
    if (!record)
        return QStringLiteral("-");
    // The hashed length is SetupRecordMemorySize(code), counted from the record's start. The same
    // pointer hashed under a code with another record size gives another fingerprint, so a wrong
    // size shows up as well as wrong bytes.
    return fingerprint(QByteArray(reinterpret_cast<const char*>(record), SetupRecordMemorySize(code)));
}

// Where in the store a record lies: a row naming another member of the same type moves it.
QString offsetIn(const CStructSetup& store, const BYTE* record)
{
    // The codes 0 and 999 have no current record, so they print "current -" through this branch.
    if (!record)
        return QStringLiteral("-");
    // The byte distance from the start of the store object. For example, code 201's current record
    // is at 270 and its Init default at 240. This assumes record points inside the same store.
    return QString::number(record - reinterpret_cast<const BYTE*>(&store));
}

TEST(SetupRecordTable, EveryButtonAndModelKeepsItsBytes)
{
    // The order here is the order of the create lines in kExpected. Reordering the ids breaks the
    // comparison even if every fingerprint stays the same.
    const UINT buttons[] = {158, 160, 161,  162, 163, 150,  151,  152,  154,  155, 156,
                            149, 159, 1000, 153, 157, 1021, 1191, 1190, 1187, 1188};
    // The output prints these as plain numbers, so this order must match the code lines in
    // kExpected (101, 102, 201…207, 301…306, 0, 999). The last two check the case where a code has
    // no records.
    const int codes[] = {MODEL_VGA,     MODEL_18G,     MODEL_110HD,   MODEL_110SP, MODEL_110SPW, MODEL_210HD,
                         MODEL_210L,    MODEL_260HD,   MODEL_1300HD,  MODEL_510HD, MODEL_2300HD, MODEL_3300HD,
                         MODEL_7100FHD, MODEL_5100FHD, MODEL_6100FHD, 0,           999};
    QStringList lines;
    // Country 82's lines come first, then country 1's. The blocks differ, for example, in where
    // code 102's current record lies: 1264 under 82 and 1360 under 1.
    for (int country : {82, 1}) {
        // The state is reset before the country is set, and each store is built after that. Every
        // lookup in a pass therefore sees this pass's country, with nothing left from the pass
        // before.
        ResetProgramState();
        g_CountryCode = country;
        // All button fingerprints in one pass come from this one default store, which is never
        // written.
        const CStructSetup store;
        for (UINT id : buttons)
            lines << QStringLiteral("%1 create %2 %3")
                         .arg(country)
                         .arg(id)
                         .arg(fingerprint(CreateSetupBytes(store, id)));
        for (int code : codes) {
            for (int fwMajor : {1, 2}) {
                // Each code and fw pair gets a new store. Without this, ApplyInitDefaults from one
                // case would change the bytes and fingerprints seen by the next.
                CStructSetup s;
                // fwMajor is set before either lookup because the lookup can depend on it. In
                // kExpected, code 301 is the one whose Init default moves with it: 1408 under fw
                // 1, 1496 under fw 2.
                s.m_Current301.fwMajor = BYTE(fwMajor);
                BYTE* current = CurrentRecordOf(s, code);
                const BYTE* init = InitDefaultOf(s, code);
                // The offsets and the default's fingerprint are taken before ApplyInitDefaults
                // runs, because applying may rewrite the current record.
                const QString before =
                    QStringLiteral("%1 code %2 fw %3 current %4 init %5 %6")
                        .arg(country)
                        .arg(code)
                        .arg(fwMajor)
                        .arg(offsetIn(s, current), offsetIn(s, init), recordFingerprint(init, code));
                // The BOOL prints as 0 or 1. In kExpected it is 0 for the codes with no Init
                // default (101, 102, 0 and 999) and 1 for every other code.
                const BOOL applied = ApplyInitDefaults(s, code);
                // The current record is looked up again after applying. For most codes its
                // fingerprint equals the Init default's (201 gives 5d156ecc53fdbb8f both times),
                // but 203, 206 and 303 end with a different one.
                lines << before + QStringLiteral(" applied %1 %2")
                                      .arg(applied)
                                      .arg(recordFingerprint(CurrentRecordOf(s, code), code));
            }
        }
    }
    // The lines are joined with no trailing newline, matching kExpected, whose text ends right
    // before the closing delimiter. Comparing std::string values makes a failure print both texts.
    const QString actual = lines.join(QLatin1Char('\n'));
    EXPECT_EQ(actual.toStdString(), std::string(kExpected));
}

}  // namespace
