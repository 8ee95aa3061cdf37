/*
 * Holds the Slovenian wording of inspection verdicts and headlamp aim codes, with a lookup for
 * each that also copes with values outside its table.
 */
#include "evaltexts.h"

// The row order is fixed by STATUS: row 0 belongs to 2 and row 3 to 5, so moving a row changes the
// verdict that is given. Only the last verdict fills the second line.
const QPair<QString, QString> verdictTexts[4] = {
    { QStringLiteral("Vozilo JE TEHNIČNO BREZHIBNO"), QString() },
    { QStringLiteral("Vozilo JE POGOJNO TEHNIČNO BREZHIBNO – lastnik mora odpraviti "
                     "pomanjkljivosti v 15 dneh – ponovni pregled ni potreben!"),
      QString() },
    { QStringLiteral("Vozilo NI TEHNIČNO BREZHIBNO – vozilo MORA PONOVNO NA TEHNIČNI PREGLED!"),
      QString() },
    { QStringLiteral("Vozilo NI TEHNIČNO BREZHIBNO – KRITIČNA NAPAKA – vozilo do popravila NE "
                     "SME BITI UDELEŽENO V CESTNEM PROMETU"),
      QStringLiteral("in nato MORA PONOVNO NA TEHNIČNI PREGLED!") },
};

const QPair<QString, QString> aimTexts[10] = {
    { QStringLiteral("P"), QStringLiteral("Pravilno") },
    { QStringLiteral("V"), QStringLiteral("Visok") },
    { QStringLiteral("N"), QStringLiteral("Nizek") },
    { QStringLiteral("L"), QStringLiteral("Preveč levo") },
    { QStringLiteral("D"), QStringLiteral("Preveč desno") },
    { QStringLiteral("VD"), QStringLiteral("Visoko in desno") },
    { QStringLiteral("ND"), QStringLiteral("Nizko in desno") },
    { QStringLiteral("VL"), QStringLiteral("Visoko in levo") },
    { QStringLiteral("NL"), QStringLiteral("Nizko in levo") },
    { QStringLiteral("AX"), QStringLiteral("Ni mogoče izmeriti") },
};

bool verdictForStatus(int status, QPair<QString, QString> *verdict)
{
    // A refused status leaves *verdict untouched, so the result must be checked before the pair is
    // used.
    if (status < 2 || status > 5)
        return false;
    *verdict = verdictTexts[status - 2];
    return true;
}

QString aimText(const QString &code)
{
    // Whole codes are compared, so VD is not taken for the earlier V.
    for (const auto &aim : aimTexts) {
        if (aim.first == code)
            return aim.second;
    }
    return code;
}
