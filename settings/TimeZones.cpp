/*
 * Converts between the time-zone value a model keeps in its settings record and a row of one of
 * two zone tables: a detailed GMT list and a whole-hour list. codingOf picks the table, the record
 * bytes and the bias for a model's zone field, and every public function starts from it. A model
 * without a coding has no zone. LoadTimeZone turns the stored value into a row and overwrites a
 * value that fits no row. TimeZoneWrite turns a chosen row back into the write to make, and
 * TimeZoneRows lists the same table, so one row index means the same zone in all three.
 */
#include "settings/TimeZones.h"

#include "common/ModelTable.h"

// Rows of the two GMT codings. Row 76 is "(GMT+09:00) Seoul", which both GMT codings fall back to.
const char* const g_GmtTimeZones[kGmtTimeZoneCount] = {
    "(GMT-12:00) International Date Line West",
    "(GMT-11:00) Midway Island, Samoa",
    "(GMT-10:00) Hawaii",
    "(GMT-09:00) Alaska",
    "(GMT-08:00) Pacific Time (US && Canada)",
    "(GMT-08:00) Tijuana, Baja California",
    "(GMT-07:00) Arizona",
    "(GMT-07:00) Chihuahua, La Paz, Mazatlan",
    "(GMT-07:00) Mountain Time (US && Canada)",
    "(GMT-06:00) Central America",
    "(GMT-06:00) Central Time (US && Canada)",
    "(GMT-06:00) Guadalajara, Mexico City, Monterrey",
    "(GMT-06:00) Saskatchewan",
    "(GMT-05:00) Bogota, Lima, Quito",
    "(GMT-05:00) Eastern Time (US && Canada)",
    "(GMT-05:00) Indiana (East)",
    "(GMT-04:30) Caracas",
    "(GMT-04:00) Asuncion",
    "(GMT-04:00) Atlantic Time (Canada)",
    "(GMT-04:00) Georgetown, La Paz, San Juan",
    "(GMT-04:00) Manaus",
    "(GMT-04:00) Santiago",
    "(GMT-03:30) Newfoundland",
    "(GMT-03:00) Brasilia",
    "(GMT-03:00) Buenos Aires",
    "(GMT-03:00) Cayenne",
    "(GMT-03:00) Greenland",
    "(GMT-03:00) Montevideo",
    "(GMT-02:00) Mid-Atlantic",
    "(GMT-01:00) Azores",
    "(GMT-01:00) Cape Verde Is.",
    "(GMT) Casablanca",
    "(GMT) Coordinated Universal Time",
    "(GMT) Dublin, Edinburgh, Lisbon, London",
    "(GMT) Monrovia, Reykjavik",
    "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
    "(GMT+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague",
    "(GMT+01:00) Brussels, Copenhagen, Madrid, Paris",
    "(GMT+01:00) Sarajevo, Skopje, Warsaw, Zagreb",
    "(GMT+01:00) West Central Africa",
    "(GMT+02:00) Amman",
    "(GMT+02:00) Athens, Bucharest, Istanbul",
    "(GMT+02:00) Beirut",
    "(GMT+02:00) Cairo",
    "(GMT+02:00) Harare, Pretoria",
    "(GMT+02:00) Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius",
    "(GMT+02:00) Jerusalem",
    "(GMT+02:00) Minsk",
    "(GMT+02:00) Windhoek",
    "(GMT+03:00) Baghdad",
    "(GMT+03:00) Kuwait, Riyadh",
    "(GMT+03:00) Moscow, St. Petersburg, Volgograd",
    "(GMT+03:00) Nairobi",
    "(GMT+03:00) Tbilisi",
    "(GMT+03:30) Tehran",
    "(GMT+04:00) Abu Dhabi, Muscat",
    "(GMT+04:00) Baku",
    "(GMT+04:00) Port Louis",
    "(GMT+04:00) Yerevan",
    "(GMT+04:30) Kabul",
    "(GMT+05:00) Ekaterinburg",
    "(GMT+05:00) Islamabad, Karachi",
    "(GMT+05:00) Tashkent",
    "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi",
    "(GMT+05:30) Sri Jayawardenepura",
    "(GMT+05:45) Kathmandu",
    "(GMT+06:00) Almaty, Novosibirsk",
    "(GMT+06:00) Astana, Dhaka",
    "(GMT+06:30) Yangon (Rangoon)",
    "(GMT+07:00) Bangkok, Hanoi, Jakarta",
    "(GMT+07:00) Krasnoyarsk",
    "(GMT+08:00) Beijing, Chongqing, Hong Kong, Urumqi",
    "(GMT+08:00) Irkutsk, Ulaan Bataar",
    "(GMT+08:00) Kuala Lumpur, Singapore",
    "(GMT+08:00) Perth",
    "(GMT+08:00) Taipei",
    "(GMT+09:00) Seoul",
    "(GMT+09:00) Osaka, Sapporo, Tokyo",
    "(GMT+09:00) Yakutsk",
    "(GMT+09:30) Adelaide",
    "(GMT+09:30) Darwin",
    "(GMT+10:00) Brisbane",
    "(GMT+10:00) Canberra, Melbourne, Sydney",
    "(GMT+10:00) Guam, Port Moresby",
    "(GMT+10:00) Hobart",
    "(GMT+10:00) Vladivostok",
    "(GMT+11:00) Magadan, Solomon Is., New Caledonia",
    "(GMT+12:00) Auckland, Wellington",
    "(GMT+12:00) Fiji, Marshall Is.",
    "(GMT+12:00) Petropavlovsk-Kamchatsky",
    "(GMT+13:00) Nuku'alofa",
    "(GMT+14:00) Line Islands: Kiritibati",
};

// Rows of the hour codings, one per whole hour, so row r stands for the offset r - 12. Row 21 is
// "(+09)".
const char* const g_HourTimeZones[kHourTimeZoneCount] = {
    "(-12) International Date Line West",
    "(-11) Midway Island,Samoa",
    "(-10) Hawaii",
    "(-09) Alaska",
    "(-08) San francisco,Seattle,Vancouver",
    "(-07) Mountain Time(US&&Canada),Arizona,Denver",
    "(-06) Central America,Montreal,Mexico City",
    "(-05) Bogota,Lima,Washington,Ottawa",
    "(-04) Atlantic Time (Canada),Santiago,La Paz",
    "(-03) Sao Paulo, Buenos Aires",
    "(-02) Mid-Atlantic",
    "(-01) Cape Verde Is.",
    "(00) Coordinated Universal Time,London,Lisbon",
    "(+01) Berlin,Rome,Paris,Madrid",
    "(+02) Athens,Istanbul,Jerusalem,Cape Town",
    "(+03) Moscow,Baghdad,Kuwait,Riyadh",
    "(+04) Abu Dhabi",
    "(+05) Islamabad,Uzbekistan",
    "(+06) Astana,Dhaka",
    "(+07) Bangkok,Hanoi,Jakarta",
    "(+08) Beijing,Singapore,Hong Kong,Taipei",
    "(+09) Seoul,Osaka,Sapporo,Tokyo",
    "(+10) Canberra,Sydney,Guam,Vladivostok",
    "(+11) Solomon Is.,New Caledonia",
    "(+12) Auckland,Wellington,Fiji",
};

namespace {

// How a model keeps its zone: the field, its width and sign, the value of row 0, and the row and
// value it falls back to.
struct ZoneCoding {
    // True picks g_HourTimeZones, false g_GmtTimeZones.
    bool hourTable;
    int offset;
    // Size of the field in bytes: 1 or 4 in the codings below.
    int width;
    bool isSigned;
    int bias;  // stored value = row + bias
    // In every coding below, fallbackValue is fallbackRow + bias, so both name the same zone. For
    // example, 76 + 3 = 79 for the byte-12 GMT field.
    int fallbackRow;
    int fallbackValue;
};

std::optional<ZoneCoding> codingOf(int code)
{
    // Each listed field kind yields one coding. ZONE_NONE, and any value not listed, ends in
    // nullopt.
    switch (ModelTimeZoneField(code)) {
        case ZONE_GMT_BYTE12:
            return ZoneCoding{false, 12, 1, false, 3, 76, 79};
        case ZONE_GMT_BYTE3:
            return ZoneCoding{false, 3, 1, false, 0, 76, 76};
        case ZONE_HOUR_SIGNED_BYTE3:
            // Signed hour fields hold the offset in hours itself: row 0 is stored as -12, and the
            // fallback row 21 as 9.
            return ZoneCoding{true, 3, 1, true, -12, 21, 9};
        case ZONE_HOUR_SIGNED_WORD41:
            return ZoneCoding{true, 41, 4, true, -12, 21, 9};
        case ZONE_HOUR_BYTE3:
            return ZoneCoding{true, 3, 1, false, 0, 21, 21};
        case ZONE_NONE:
            break;
    }
    return std::nullopt;
}

}  // namespace

bool HasTimeZone(int code)
{
    return codingOf(code).has_value();
}

// Empty for a model without a zone. Otherwise it holds the coding's table texts in row order, so a
// list index is the row that LoadTimeZone and TimeZoneWrite use.
QStringList TimeZoneRows(int code)
{
    QStringList rows;
    const std::optional<ZoneCoding> coding = codingOf(code);
    if (!coding)
        return rows;
    if (coding->hourTable) {
        for (const char* text : g_HourTimeZones)
            rows << QString::fromLatin1(text);
    } else {
        for (const char* text : g_GmtTimeZones)
            rows << QString::fromLatin1(text);
    }
    return rows;
}

TimeZoneLoad LoadTimeZone(int code, BYTE* record)
{
    TimeZoneLoad load;
    const std::optional<ZoneCoding> coding = codingOf(code);
    if (!coding)
        return load;
    int value = ReadOptionValue(record, coding->offset, coding->width);
    // A one-byte signed field is sign-extended first. For example, byte 0xF7 reads as -9, giving
    // row 3, "(-09) Alaska".
    if (coding->isSigned && coding->width == 1)
        value = int(static_cast<signed char>(value));
    const int rows = coding->hourTable ? kHourTimeZoneCount : kGmtTimeZoneCount;
    const int row = value - coding->bias;
    // A value inside the table leaves the record untouched and writes nothing.
    if (row >= 0 && row < rows) {
        load.row = row;
        return load;
    }
    // A value outside the table is overwritten in the record with the fallback value and reported
    // in repairs. For example, 2 in the byte-12 GMT field gives row -1, becomes 79 in the record
    // and shows as row 76.
    const OptionWrite repair{coding->offset, coding->fallbackValue, coding->width};
    WriteOptionValue(record, repair);
    load.repairs.push_back(repair);
    load.row = coding->fallbackRow;
    return load;
}

std::optional<OptionWrite> TimeZoneWrite(int code, int row)
{
    const std::optional<ZoneCoding> coding = codingOf(code);
    // A model without a zone, or a row outside its table, gives no write.
    if (!coding || row < 0 || row >= (coding->hourTable ? kHourTimeZoneCount : kGmtTimeZoneCount))
        return std::nullopt;
    // Reverses LoadTimeZone's mapping over the field's width. For example, row 0 on a signed hour
    // field writes -12, and row 76 on the byte-12 GMT field writes 79.
    return OptionWrite{coding->offset, row + coding->bias, coding->width};
}
