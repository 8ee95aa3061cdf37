/*
 * Builds two sample lights records, each a new hash whose Section entry holds what fixtureSection
 * makes of a list of key and text pairs.
 */
#include "lightsfixtures.h"

#include "sectionfixture.h"

#include "record/lightsrecord.h"

namespace LightsFixtures {

QAny measured()
{
    using namespace Lights;
    QAny lights(QAny::Hash);
    // Intensities and inclinations are given as texts, so "1.50" keeps its trailing zero; the
    // mixed lamp results include one "V" and one empty text.
    lights[Section] = fixtureSection({ { MainLeft, "P" },
                                       { MainRight, "P" },
                                       { DippLeft, "P" },
                                       { DippRight, "V" },
                                       { FogLeft, "" },
                                       { FogRight, "P" },
                                       { MainLeftInt, "42000" },
                                       { MainRightInt, "41000" },
                                       { DippLeftInt, "11000" },
                                       { DippRightInt, "10500" },
                                       { InclLeft, "1.50" },
                                       { InclRight, "1.20" } });
    return lights;
}

QAny allCorrect()
{
    using namespace Lights;
    QAny lights(QAny::Hash);
    // Only the six lamp results are passed here, without the intensities and inclinations that
    // measured() gives.
    lights[Section] = fixtureSection({ { MainLeft, "P" },
                                       { MainRight, "P" },
                                       { DippLeft, "P" },
                                       { DippRight, "P" },
                                       { FogLeft, "VL" },
                                       { FogRight, "VL" } });
    return lights;
}

} // namespace LightsFixtures
