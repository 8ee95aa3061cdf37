/*
 * Reads and writes the numbered findings of a VIS sub-record, its item groups with their
 * inspectors, and the inspector keys of DOCG. NUMERR bounds what is read, so the functions that
 * write findings set it together with the numbered keys. Findings of the evaluation share the
 * section with those of inspectors and differ only by their remark; replaceEvaluationFindings()
 * uses that mark to swap them and leave the others.
 */
#include "visrecord.h"

#include "record/docrecord.h"

#include <algorithm>

namespace {

QString text(const QAny &section, const char *pattern, int number)
{
    return section.value(visKey(pattern, number)).toString();
}

// Gives exactly count entries, with empty text for gaps, so index i of the names and index i of
// the inspectors belong to the same group.
QStringList numberedTexts(const QAny &vis, const char *pattern, int count)
{
    const QAny section = vis.value(QLatin1String(VisRecord::Groups));
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts << text(section, pattern, n);
    return texts;
}

// Sets all seven keys even when a text is empty, so nothing of an earlier finding under this
// number shows through.
void writeFinding(QAny &section, int n, const VisFinding &finding)
{
    section[visKey(VisRecord::ReasonId, n)] = QAny(finding.reasonId);
    section[visKey(VisRecord::ItemId, n)] = QAny(finding.itemId);
    section[visKey(VisRecord::Description, n)] = QAny(finding.description);
    section[visKey(VisRecord::Remark, n)] = QAny(finding.remark);
    section[visKey(VisRecord::Grade, n)] = QAny(finding.grade);
    section[visKey(VisRecord::Group, n)] = QAny(finding.group);
    section[visKey(VisRecord::Inspector, n)] = QAny(finding.inspector);
}

} // namespace

QString visKey(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

int visFindingCount(const QAny &vis)
{
    return int(vis.value(QLatin1String(VisRecord::Findings))
                   .value(QLatin1String(VisRecord::FindingCount))
                   .toLongLong());
}

QList<VisFinding> readVisFindings(const QAny &vis)
{
    const QAny section = vis.value(QLatin1String(VisRecord::Findings));
    QList<VisFinding> findings;
    // A count of zero or less skips the loop and gives an empty list.
    const int count = visFindingCount(vis);
    for (int n = 1; n <= count; ++n)
        findings << VisFinding {
            text(section, VisRecord::ReasonId, n),    text(section, VisRecord::ItemId, n),
            text(section, VisRecord::Description, n), text(section, VisRecord::Remark, n),
            text(section, VisRecord::Grade, n),       text(section, VisRecord::Group, n),
            text(section, VisRecord::Inspector, n)
        };
    return findings;
}

void writeVisFindings(QAny &vis, const QList<VisFinding> &findings)
{
    // Starts from an empty section: going from five findings to three leaves no keys numbered 4 or
    // 5. Anything else kept in the section goes too.
    QAny section(QAny::Hash);
    section[QLatin1String(VisRecord::FindingCount)] = QAny(int(findings.size()));
    for (int i = 0; i < findings.size(); ++i)
        writeFinding(section, i + 1, findings.at(i));
    vis[QLatin1String(VisRecord::Findings)] = section;
}

int appendVisFinding(QAny &vis, const VisFinding &finding)
{
    const int n = visFindingCount(vis) + 1;
    // Changes the section in place, unlike writeVisFindings(), so the findings before n keep their
    // keys.
    QAny &section = vis[QLatin1String(VisRecord::Findings)];
    writeFinding(section, n, finding);
    section[QLatin1String(VisRecord::FindingCount)] = QAny(n);
    return n;
}

QString gradeColumn(const QString &grade)
{
    if (grade == QLatin1String(VisRecord::GradeDefect))
        return QLatin1String(VisRecord::ColumnDefect);
    if (grade == QLatin1String(VisRecord::GradeDeficiency))
        return QLatin1String(VisRecord::ColumnDeficiency);
    if (grade == QLatin1String(VisRecord::GradeCritical))
        return QLatin1String(VisRecord::ColumnCritical);
    return grade;
}

QString gradeLetter(const QString &column)
{
    if (column == QLatin1String(VisRecord::ColumnDefect))
        return QLatin1String(VisRecord::GradeDefect);
    if (column == QLatin1String(VisRecord::ColumnDeficiency))
        return QLatin1String(VisRecord::GradeDeficiency);
    if (column == QLatin1String(VisRecord::ColumnCritical))
        return QLatin1String(VisRecord::GradeCritical);
    return column;
}

QStringList sledGroupNames(const QAny &vis, int count)
{
    return numberedTexts(vis, VisRecord::GroupName, count);
}

QStringList sledGroupInspectors(const QAny &vis, int count)
{
    return numberedTexts(vis, VisRecord::GroupInspector, count);
}

QString docgValue(const QAny &veh, const char *key)
{
    return veh.value(DocRecord::Column)
        .value(QLatin1String(DocgRecord::Section))
        .value(QLatin1String(key))
        .toString();
}

void setDocgValue(QAny &veh, const char *key, const QString &value)
{
    veh[DocRecord::Column][QLatin1String(DocgRecord::Section)][QLatin1String(key)] = QAny(value);
}

void setDocgNameParts(QAny &veh, const char *surnameKey, const char *firstNameKey,
                      const QString &displayName)
{
    // Blanks in a row make empty parts: "A  B" with two blanks splits into three and changes
    // nothing. An empty name splits into one empty part, which empties both keys; at(0) therefore
    // exists in every case.
    const QStringList parts = displayName.split(QLatin1Char(' '));
    if (parts.size() > 2)
        return;
    QAny &docg = veh[DocRecord::Column][QLatin1String(DocgRecord::Section)];
    docg[QLatin1String(surnameKey)] = QAny(parts.at(0));
    // value(1) gives empty text when there is one part, where at(1) would be out of range.
    docg[QLatin1String(firstNameKey)] = QAny(parts.value(1));
}

QString visRemarkShown(const QString &remark)
{
    // Only the exact mark is hidden; a remark that merely contains it is passed on.
    return remark == QLatin1String(VisRecord::EvaluationRemark) ? QString() : remark;
}

bool isEvaluationFinding(const VisFinding &finding)
{
    return finding.remark == QLatin1String(VisRecord::EvaluationRemark);
}

QList<VisFinding> evaluationFindings(const QAny &vis)
{
    QList<VisFinding> derived = readVisFindings(vis);
    derived.erase(std::remove_if(derived.begin(), derived.end(),
                                 [](const VisFinding &f) { return !isEvaluationFinding(f); }),
                  derived.end());
    return derived;
}

bool sameFindings(const QList<VisFinding> &a, const QList<VisFinding> &b)
{
    // Lists of different length are unequal. Description, remark, group and inspector are not
    // compared, so new wording alone does not count as a change.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const VisFinding &x, const VisFinding &y) {
            return x.itemId == y.itemId && x.reasonId == y.reasonId && x.grade == y.grade;
        });
}

bool replaceEvaluationFindings(QAny &vis, const QList<VisFinding> &derived)
{
    // With nothing derived and nothing stored both lists are empty, so a vis that is not a Hash
    // stays as it is.
    if (sameFindings(evaluationFindings(vis), derived))
        return false;
    QList<VisFinding> findings = readVisFindings(vis);
    // Removal keeps the order but closes gaps: with findings A, E, B, where E is the evaluation's,
    // and X derived, the section becomes A, B, X, and B moves from number 3 to 2.
    findings.erase(std::remove_if(findings.begin(), findings.end(), isEvaluationFinding),
                   findings.end());
    // The findings are stored under a section key, so vis has to be a Hash before the write.
    if (vis.type() != QAny::Hash)
        vis = QAny(QAny::Hash);
    writeVisFindings(vis, findings + derived);
    return true;
}
