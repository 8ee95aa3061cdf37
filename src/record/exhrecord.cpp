/*
 * Supplies the row tables for petrol and diesel exhaust values, sorts fuel codes into these two
 * groups and tells whether a record was measured.
 */
#include "exhrecord.h"

#include "record/docrecord.h"

namespace Exh {

const Row petrolRows[14] = {
    { "RPM prosti tek", RpmIdle, "rev/min" },
    { "CO prosti tek", CoIdle, "%" },
    { "CO2 prosti tek", Co2Idle, "%" },
    { "CO kor. prosti tek", CoCorrIdle, "%" },
    { "RPM povišani obr.", RpmHigh, "rev/min" },
    { "CO", CoHigh, "%" },
    { "CO2", Co2High, "%" },
    { "HC", HcHigh, "ppm" },
    { "O2", O2High, "%" },
    { "CO kor.", CoCorrHigh, "%" },
    // The air ratio has no unit.
    { "LAMBDA", LambdaHigh, nullptr },
    { "Temp", Temp, "°C" },
    { "Program", Prog, nullptr },
    { "Rezultat", Result, nullptr },
};

const Row dieselRows[3] = {
    { "Nivo dimnosti", Opac, "k" },
    { "Temp", Temp, "°C" },
    { "RPM", RpmOpac, "O/min" },
};

bool isPetrolFuel(quint32 code)
{
    // Codes above 3 are neither petrol nor diesel, so a false result here does not imply diesel.
    return code == DocRecord::NoCatalyst || code == DocRecord::Catalyst;
}

bool isDieselFuel(quint32 code)
{
    return code == DocRecord::Diesel || code == DocRecord::TurboDiesel;
}

bool hasMeasurement(const QAny &exh)
{
    const QAny exhaust = exh.value(Exhaust);
    // Either key is enough, and its presence counts even when its text is empty.
    return exhaust.contains(Opac) || exhaust.contains(CoIdle);
}

} // namespace Exh
