/*
 * Builds the sample noise record as a hash and derives its stored text from that same hash, so the
 * two forms agree.
 */
#include "noisefixtures.h"

#include "sectionfixture.h"
#include "util.h"

#include "record/noiserecord.h"

namespace NoiseFixtures {

QAny measured()
{
    using namespace Noise;
    QAny noise(QAny::Hash);
    // The average fits the four readings: 316.0 / 4 = 79.0.
    noise[Section] = fixtureSection({ { First, "78.2" },
                                      { Second, "79.4" },
                                      { Third, "79.1" },
                                      { Fourth, "79.3" },
                                      { Average, "79.0" } });
    return noise;
}

QString measuredText()
{
    return qanyToIniText(measured());
}

} // namespace NoiseFixtures
