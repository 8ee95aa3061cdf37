/*
 * Judges a finished stress run by setting the claims against what the database holds. check()
 * first loads the archive and the lane into two hashes keyed by REGNO; the steps after it only
 * read these hashes and m_claims, and add counts and fault lines to one Summary. Vehicles are
 * sorted into outcomes first, then come the report numbers, the evaluations, the single claims and
 * the marks. The final rows are the evidence throughout, so a claim that a later step has
 * overtaken needs special handling.
 */
#include "stresscheck.h"

#include "db.h"
#include "globals.h"
#include "record/vehrecord.h"
#include "util.h"

#include <QFile>
#include <QSet>

namespace {

// LIGHTS stands in both lists: it holds a measurement and a workstation's mark, so the mark has to
// be left out when measurements are compared.
const char *const MeasuredParts[] = { "BRK", "EXH", "LIGHTS", "SPEED", "NOISE" };
const char *const MarkedParts[] = { "DOC", "LIGHTS" };

QString text(const QAny &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// "SECTION/KEY=VALUE" of a sub-record's text, sorted: sections and keys have no order.
QStringList sortedEntries(const QString &iniText)
{
    const QAny record = iniTextToQAny(iniText);
    QStringList entries;
    for (const QString &section : record.keys()) {
        // The workstations' marks are no measurement.
        if (section == QLatin1String(Claim::MarkSection))
            continue;
        const QAny keys = record.value(section);
        for (const QString &key : keys.keys())
            entries << section + QLatin1Char('/') + key + QLatin1Char('=')
                    + keys.value(key).toString();
    }
    // Both sides of a comparison pass through here, so texts that differ only in the order of
    // their entries come out equal.
    entries.sort();
    return entries;
}

// Part column -> the INI text its last write stored, over the scenarios in the order played.
QHash<QString, QString> expectedResults(const QStringList &scenarios)
{
    QHash<QString, QString> parts;
    for (const QString &scenario : scenarios) {
        QFile file(QStringLiteral(ORX_SCENARIO_DIR "/") + scenario);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QAny steps
            = QAny::fromJson(QString::fromUtf8(file.readAll())).value(QStringLiteral("steps"));
        // insert() replaces an earlier text: when two scenarios both write BRK, the text of the
        // second remains. A part that no step writes has no entry, and callers get an empty text
        // for it.
        for (int i = 0; i < steps.size(); ++i)
            parts.insert(steps.value(i).value(QStringLiteral("part")).toString(),
                         qanyToIniText(steps.value(i).value(QStringLiteral("record"))));
    }
    return parts;
}

// The rows of the query by REGNO; false when the server gave no answer.
bool rowsByRegno(const QString &sql, QHash<QString, QList<QAny>> *byRegno)
{
    const QAny rows = dbAccess()->query(sql);
    // A result that is no list counts as a failure only if the server query failed as well, which
    // keeps an answer without rows apart from no answer.
    if (rows.type() != QAny::List && dbAccess()->serverQueryFailed())
        return false;
    // The rows of one REGNO keep the order of the query, here by ID, so first() is the row with
    // the lowest ID. A REGNO gets an entry only together with a row, so no list in the hash is
    // empty.
    for (int i = 0; i < rows.size(); ++i)
        (*byRegno)[text(rows.value(i), "REGNO")] << rows.value(i);
    return true;
}

} // namespace

StressCheck::StressCheck(const QList<ClaimLine> &claims) : m_claims(claims) { }

bool StressCheck::readTables()
{
    // Rows are appended to the hashes, so check() may run once for an object: a second run would
    // count each archived vehicle twice. Lane rows without a REGNO, NULL or empty, are left out
    // because they hold no vehicle.
    return rowsByRegno(QStringLiteral("select * from orxR.testres order by ID"), &m_archived)
        && rowsByRegno(QStringLiteral("select * from orxR.vintest where ifnull(REGNO,'')<>'' "
                                      "order by ID"),
                       &m_lane);
}

StressCheck::Summary StressCheck::check()
{
    Summary summary;
    summary.readable = readTables();
    // Without both tables the counts stay 0 and no fault is listed, so a caller has to look at
    // readable before it takes an empty fault list as a good result.
    if (!summary.readable)
        return summary;
    QSet<QString> planned;
    for (const ClaimLine &claim : m_claims) {
        if (claim.word == QLatin1String(Claim::Plan))
            planned.insert(claim.regno);
        else if (claim.word == QLatin1String(Claim::VerBack))
            summary.faults << QStringLiteral("VER went back in slot ") + claim.detail;
        else if (claim.word == QLatin1String(Claim::GaveUp))
            ++summary.givenUp;
    }
    // Only VERBACK claims have added faults up to here, so the size of the list is their number.
    // This must stay ahead of checkVehicle() and the other steps that add faults.
    summary.verBackwards = summary.faults.size();
    summary.planned = planned.size();
    for (const QString &regno : planned)
        checkVehicle(regno, &summary);
    // The opposite direction to checkVehicle(): it starts from the archive and finds rows whose
    // vehicle has no PLAN claim.
    for (auto it = m_archived.cbegin(); it != m_archived.cend(); ++it)
        if (!planned.contains(it.key()))
            summary.faults << QStringLiteral("%1 archived but never planned").arg(it.key());
    checkNumbers(&summary);
    checkEvaluations(&summary);
    checkClaims(&summary);
    checkForeignWrites(&summary);
    for (const ClaimLine &claim : m_claims) {
        if (claim.word == QLatin1String(Claim::HandEntry))
            ++summary.handEntries;
        else if (claim.word == QLatin1String(Claim::StaleRefused))
            ++summary.staleRefusals;
    }
    return summary;
}

void StressCheck::checkVehicle(const QString &regno, Summary *summary) const
{
    const int archived = m_archived.value(regno).size();
    const int inLane = m_lane.value(regno).size();
    // Entered: a step after the put answered success (a put whose answer was lost shows in
    // the steps that follow it).
    bool entered = false;
    // PUT itself counts too. A vehicle with only PLAN and GAVEUP claims stays not entered, so its
    // absence from both tables is no loss.
    for (const ClaimLine &claim : m_claims)
        entered = entered
            || (claim.regno == regno && claim.word != QLatin1String(Claim::Plan)
                && claim.word != QLatin1String(Claim::GaveUp));
    // Each planned vehicle ends in exactly one of the five branches, so duplicate, archived,
    // inSlot, neverEntered and lost add up to planned. One archived row plus one slot makes 2 and
    // is a duplicate, as are two archived rows.
    if (archived + inLane > 1) {
        ++summary->duplicate;
        summary->faults << QStringLiteral("%1 archived %2 times, in %3 slots")
                               .arg(regno)
                               .arg(archived)
                               .arg(inLane);
    } else if (archived == 1) {
        ++summary->archived;
        const QString part = partNotAsMeasured(regno, m_archived.value(regno).first());
        if (!part.isEmpty()) {
            ++summary->wrongResults;
            summary->faults
                << QStringLiteral("%1 archived with other %2 than measured").arg(regno, part);
        }
    } else if (inLane == 1) {
        ++summary->inSlot;
    } else if (!entered) {
        ++summary->neverEntered;
    } else {
        ++summary->lost;
        summary->faults << QStringLiteral("%1 lost: neither archived nor in a slot").arg(regno);
    }
}

void StressCheck::checkNumbers(Summary *summary) const
{
    QHash<QString, int> numbers;
    for (const QList<QAny> &rows : m_archived)
        for (const QAny &row : rows)
            ++numbers[text(row, "REPNO")];
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        if (it.key().isEmpty()) {
            summary->missingNumbers += it.value();
            summary->faults
                << QStringLiteral("%1 archived rows without a report number").arg(it.value());
        } else if (it.value() > 1) {
            // Only the surplus is counted: a number given three times adds 2 here, but one fault
            // line. Rows without a number are kept apart above, as they would otherwise look like
            // one number given many times.
            summary->duplicateNumbers += it.value() - 1;
            summary->faults
                << QStringLiteral("report number %1 given %2 times").arg(it.key()).arg(it.value());
        }
    }
}

QString StressCheck::scenariosOf(const QString &regno) const
{
    // The joined names serve as the key for vehicles measured alike and are split again at the
    // spaces in partNotAsMeasured(), so a scenario's file name must not contain a space. The order
    // of the claims is kept, because the last write of a part decides.
    QStringList scenarios;
    for (const ClaimLine &claim : m_claims)
        if (claim.regno == regno && claim.word == QLatin1String(Claim::Measured))
            scenarios << claim.detail;
    return scenarios.join(QLatin1Char(' '));
}

// Vehicles measured alike are evaluated alike: a status other than that of most of them was
// judged on reads that got no answer.
void StressCheck::checkEvaluations(Summary *summary) const
{
    QHash<QString, QHash<QString, QStringList>> byScenarios; // scenarios -> statuses -> REGNO
    for (auto it = m_archived.cbegin(); it != m_archived.cend(); ++it) {
        // A vehicle archived more than once is represented by its first row only; checkVehicle()
        // reports the duplicate.
        const QAny row = it.value().first();
        QStringList statuses;
        for (const char *column : { "STATUS", "VISSTAT", "BRKSTAT", "LIGHTSSTAT", "EXHSTAT" })
            statuses << text(row, column);
        byScenarios[scenariosOf(it.key())][statuses.join(QLatin1Char(' '))] << it.key();
    }
    for (const auto &statuses : byScenarios) {
        // The largest group of equal statuses sets the norm. With groups of 5 and 1 the single
        // vehicle is reported; with 2 and 2 both reach the maximum and neither is. A vehicle with
        // a scenario list of its own is its own norm.
        int most = 0;
        for (const QStringList &regnos : statuses)
            most = qMax(most, regnos.size());
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            if (it.value().size() == most)
                continue;
            summary->oddEvaluations += it.value().size();
            summary->faults << QStringLiteral("%1 evaluated %2 unlike the others measured alike")
                                   .arg(it.value().join(QStringLiteral(", ")), it.key());
        }
    }
}

QString StressCheck::partNotAsMeasured(const QString &regno, const QAny &row) const
{
    // Splitting an empty string gives one empty name, which SkipEmptyParts removes, so a vehicle
    // without MEASURED claims has no scenarios and is expected to have empty parts.
    const QHash<QString, QString> expected
        = expectedResults(scenariosOf(regno).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    for (const char *part : MeasuredParts)
        if (sortedEntries(text(row, part)) != sortedEntries(expected.value(QLatin1String(part))))
            return QLatin1String(part);
    return QString();
}

// Whether the database shows what the claim says; row is the vehicle's archived or lane row.
bool StressCheck::claimHappened(const ClaimLine &claim, const QAny &row, int archived,
                                int inLane) const
{
    const QString &word = claim.word;
    // A vehicle stored twice is counted as a duplicate, not here.
    if (word == QLatin1String(Claim::Put))
        return archived + inLane > 0;
    // Saving has to move the vehicle: a row in the archive is not enough while a slot still holds
    // it.
    if (word == QLatin1String(Claim::Saved))
        return archived > 0 && inLane == 0;
    if (word == QLatin1String(Claim::Ended))
        return vehStatus(row) > StatusInInspection;
    // Shows that the time was rewritten at least once, not how often.
    if (word == QLatin1String(Claim::Retested))
        return text(row, "TDATE") != QLatin1String(Claim::FirstTdate);
    // The claim counts slots from 1 and VNUM from 0: a detail of 3 needs a VNUM of 2.
    if (word == QLatin1String(Claim::Moved))
        return row.value(QStringLiteral("VNUM")).toLongLong() == claim.detail.toInt() - 1
            && row.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypePutBack;
    // The remaining words, such as HANDENTRY and STALEREFUSED, are counted as claims but not
    // tested against the row.
    return true;
}

// A claim is judged by the vehicle's final row; ENDED only when no retest followed it.
void StressCheck::checkClaims(Summary *summary) const
{
    // Positions in m_claims stand for time, which works because the claims of a file are in the
    // order written.
    QHash<QString, int> lastEnded;
    QHash<QString, int> lastRetested;
    for (int i = 0; i < m_claims.size(); ++i) {
        if (m_claims.at(i).word == QLatin1String(Claim::Ended))
            lastEnded[m_claims.at(i).regno] = i;
        else if (m_claims.at(i).word == QLatin1String(Claim::Retested))
            lastRetested[m_claims.at(i).regno] = i;
    }
    for (int i = 0; i < m_claims.size(); ++i) {
        const ClaimLine &claim = m_claims.at(i);
        if (claim.word == QLatin1String(Claim::Plan) || claim.word == QLatin1String(Claim::GaveUp)
            || claim.word == QLatin1String(Claim::VerBack)
            || claim.word == QLatin1String(Claim::Measured))
            continue;
        // Counted before the test for overtaken ENDED claims, so the total includes those that are
        // not judged.
        ++summary->claims;
        // With ENDED at 4, RETESTED at 7 and ENDED at 9, the claim at 4 is skipped and the one at
        // 9 is judged. Without a retest the default of -1 is below every position, so the last
        // ENDED is judged.
        if (claim.word == QLatin1String(Claim::Ended)
            && (lastEnded.value(claim.regno) != i || lastRetested.value(claim.regno, -1) > i))
            continue;
        const QList<QAny> archived = m_archived.value(claim.regno);
        const QList<QAny> inLane = m_lane.value(claim.regno);
        // The archived row takes precedence over the lane row; a vehicle found in neither table
        // gets a null row.
        const QAny row = !archived.isEmpty() ? archived.first()
            : !inLane.isEmpty()              ? inLane.first()
                                             : QAny(QAny::Null);
        if (claimHappened(claim, row, archived.size(), inLane.size()))
            continue;
        ++summary->falseSuccess;
        summary->faults << QStringLiteral("%1 %2 %3 answered success but did not happen")
                               .arg(claim.word, claim.regno, claim.detail);
    }
}

void StressCheck::checkForeignWrites(Summary *summary) const
{
    for (const QHash<QString, QList<QAny>> *table : { &m_archived, &m_lane }) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            for (const QAny &row : it.value()) {
                for (const char *part : MarkedParts) {
                    const QString mark = iniTextToQAny(text(row, part))
                                             .value(QLatin1String(Claim::MarkSection))
                                             .value(QLatin1String(Claim::MarkKey))
                                             .toString();
                    // A part without a mark passes, since not every row has been marked. A row of
                    // vehicle A whose DOC says REG=B is counted, once for each part concerned.
                    if (mark.isEmpty() || mark == it.key())
                        continue;
                    ++summary->foreignWrites;
                    summary->faults << QStringLiteral("%1 holds %2 written for %3")
                                           .arg(it.key(), QLatin1String(part), mark);
                }
            }
        }
    }
}
