/*
 * Turns the name and text pairs into one Hash, entered in list order.
 */
#include "sectionfixture.h"

QAny fixtureSection(FixturePairs values)
{
    QAny section(QAny::Hash);
    for (const auto &value : values)
        section[value.first] = QAny(value.second);
    return section;
}
