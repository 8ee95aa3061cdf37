/*
 * Builds sample exhaust records, each a hash whose single Exh::Exhaust entry holds the measured
 * values as text. The samples differ in which keys are present, and the decimal comma sample is
 * the catalyst one with a single value replaced.
 */
#include "exhfixtures.h"

#include "sectionfixture.h"

#include "record/exhrecord.h"

namespace ExhFixtures {

namespace {

QAny withExhaust(const QAny &exhaust)
{
    QAny exh(QAny::Hash);
    exh[Exh::Exhaust] = exhaust;
    return exh;
}

} // namespace

QAny petrolCatalyst()
{
    using namespace Exh;
    // The CoCorr values equal the plain CO values, 0.12 and 0.08, so mixing up the two keys does
    // not show with this record.
    return withExhaust(fixtureSection({ { RpmIdle, "850" },
                                        { CoIdle, "0.12" },
                                        { Co2Idle, "14.6" },
                                        { CoCorrIdle, "0.12" },
                                        { RpmHigh, "2550" },
                                        { CoHigh, "0.08" },
                                        { Co2High, "14.9" },
                                        { HcHigh, "23" },
                                        { O2High, "0.11" },
                                        { CoCorrHigh, "0.08" },
                                        { LambdaHigh, "1.010" },
                                        { Temp, "86" },
                                        { Prog, "2" },
                                        { Result, "OK" } }));
}

QAny petrolNoCatalyst()
{
    using namespace Exh;
    // CoHigh is present as "0" while RpmHigh and LambdaHigh are absent, so a reader meets both a
    // zero and a missing value.
    return withExhaust(fixtureSection({ { RpmIdle, "800" },
                                        { CoIdle, "3.2" },
                                        { Co2Idle, "12.1" },
                                        { CoHigh, "0" },
                                        { Temp, "80" },
                                        { Prog, "1" },
                                        { Result, "OK" } }));
}

QAny diesel()
{
    using namespace Exh;
    // Has neither Prog nor Result.
    return withExhaust(fixtureSection({ { Opac, "1.25" }, { Temp, "85" }, { RpmOpac, "4300" } }));
}

QAny petrolComma()
{
    QAny exh = petrolCatalyst();
    // CoCorrIdle keeps "0.12", so the record mixes both notations.
    exh[Exh::Exhaust][Exh::CoIdle] = QAny("0,12");
    return exh;
}

} // namespace ExhFixtures
