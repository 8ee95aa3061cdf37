#pragma once

#include "qany.h"

#include <QList>
#include <QString>

// The VIS sub-record of an inspection record: the visual findings (section VISTEST605) and the
// inspector of each item group (section SLED); and the inspector keys of the DOC section DOCG.
// Keys ending in %1 are numbered from 1 without gaps; fill them in with visKey().
namespace VisRecord {

inline constexpr char Column[] = "VIS";

// ---- Section VISTEST605: findings 1..NUMERR -------------------------------------------------
inline constexpr char Findings[] = "VISTEST605";
inline constexpr char FindingCount[] = "NUMERR";
inline constexpr char ReasonId[] = "VISZAVID%1"; // orxG.A15RAZLOGI ID
inline constexpr char ItemId[] = "VISNAPID%1"; // orxG.A14POSTAVKE ID
inline constexpr char Description[] = "VISOPOMBA%1"; // item path and reason text
inline constexpr char Remark[] = "VISOPIS%1"; // the inspector's remark
inline constexpr char Grade[] = "VISOCENA%1"; // GradeDefect, GradeDeficiency, GradeCritical
inline constexpr char Group[] = "VISLED%1"; // item group of the item, may be empty
inline constexpr char Inspector[] = "VISPREG%1"; // display name of who recorded it

inline constexpr char GradeDefect[] = "N";
inline constexpr char GradeDeficiency[] = "P";
inline constexpr char GradeCritical[] = "K";
// The reason columns of orxG.A15RAZLOGI that allow each grade.
inline constexpr char ColumnDefect[] = "NAPAKA";
inline constexpr char ColumnDeficiency[] = "POMANKLJIVOST";
inline constexpr char ColumnCritical[] = "KRITICNA_NAPAKA";
// The remark that marks the findings the evaluation adds for measured stages; it is kept in the
// record only and never printed or sent (visRemarkShown).
inline constexpr char EvaluationRemark[] = "Opomba evaluacije";
// A stored remark is cut to this many characters.
inline constexpr int RemarkLength = 200;

// ---- Section SLED: item groups and their inspectors -----------------------------------------
inline constexpr char Groups[] = "SLED";
inline constexpr char GroupName[] = "SLG%1";
inline constexpr char GroupInspector[] = "SLN%1";
// The inspector panel shows and saves the first nine pairs; the visual form reads twenty.
inline constexpr int PanelGroups = 9;
inline constexpr int FormGroups = 20;

} // namespace VisRecord

// The inspector keys of section DOCG of the DOC sub-record.
namespace DocgRecord {
inline constexpr char Section[] = "DOCG";
inline constexpr char MainInspector[] = "PG_INSP";
inline constexpr char MainSurname[] = "PG_INSPN1";
inline constexpr char MainFirstName[] = "PG_INSPF1";
inline constexpr char SecondInspector[] = "PG_INSP2";
inline constexpr char SecondSurname[] = "PG_INSPN2";
inline constexpr char SecondFirstName[] = "PG_INSPF2";
} // namespace DocgRecord

// One finding of section VISTEST605, every field as text.
struct VisFinding
{
    QString reasonId;
    QString itemId;
    QString description;
    QString remark;
    QString grade;
    QString group;
    QString inspector;
};

// A numbered key: visKey(VisRecord::Grade, 2) is "VISOCENA2".
QString visKey(const char *pattern, int number);
// NUMERR of a VIS sub-record; 0 when it or its section is missing.
int visFindingCount(const QAny &vis);
// Findings 1..NUMERR of a VIS sub-record; missing keys read as empty text.
QList<VisFinding> readVisFindings(const QAny &vis);
// Replaces section VISTEST605 of vis by the findings, numbered 1..n.
void writeVisFindings(QAny &vis, const QList<VisFinding> &findings);
// Appends one finding behind NUMERR; returns its number.
int appendVisFinding(QAny &vis, const VisFinding &finding);
// A finding the evaluation derived from the figures (its remark is EvaluationRemark), not one
// an inspector recorded.
bool isEvaluationFinding(const VisFinding &finding);
// The findings of a VIS sub-record that the evaluation derived, in their order.
QList<VisFinding> evaluationFindings(const QAny &vis);
// The same findings: the same catalogue items, reasons and grades in the same order.
bool sameFindings(const QList<VisFinding> &a, const QList<VisFinding> &b);
// The evaluation's findings of vis replaced by derived, behind the inspector's findings, which
// stay as recorded; false, with vis as it was, when vis holds those findings already.
bool replaceEvaluationFindings(QAny &vis, const QList<VisFinding> &derived);
// A finding's remark as it leaves the program (the paper, the register): the mark of the
// evaluation's own findings (EvaluationRemark) is no remark and gives an empty text.
QString visRemarkShown(const QString &remark);
// The reason column of a grade letter and back; any other value is passed through unchanged.
QString gradeColumn(const QString &grade);
QString gradeLetter(const QString &column);
// SLG%1 / SLN%1 of section SLED for 1..count; a missing key reads as empty text.
QStringList sledGroupNames(const QAny &vis, int count);
QStringList sledGroupInspectors(const QAny &vis, int count);
// The DOCG keys of a record, as text; empty when missing.
QString docgValue(const QAny &veh, const char *key);
void setDocgValue(QAny &veh, const char *key, const QString &value);
// Sets the surname and first-name keys of DOCG from a display name split at every blank: two
// parts give surname and first name, one part the surname and an empty first name; any other
// count leaves both keys as they are.
void setDocgNameParts(QAny &veh, const char *surnameKey, const char *firstNameKey,
                      const QString &displayName);
