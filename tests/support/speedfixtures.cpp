/*
 * Builds the SPEED samples: the speed is given as a text, the distance stays at "100".
 */
#include "speedfixtures.h"

#include "sectionfixture.h"

#include "record/speedrecord.h"

namespace SpeedFixtures {

QAny speed(const char *kmh)
{
    QAny sub(QAny::Hash);
    sub[Speed::Section] = fixtureSection({ { Speed::Speed, kmh }, { Speed::Distance, "100" } });
    return sub;
}

QAny moped()
{
    return speed("44.0");
}

} // namespace SpeedFixtures
