#pragma once

#include "qany.h"

#include <QString>
#include <QStringList>

// The REMARK sub-record of an inspection record: one section REMARK with remark lines REM%1 and
// technical-change lines TECREM%1, numbered from 1; the numbers may have gaps.
namespace RemarkRecord {
inline constexpr char Section[] = "REMARK";
inline constexpr char Remark[] = "REM%1";
inline constexpr char TechnicalChange[] = "TECREM%1";
// The remarks panel reads and writes lines 1..StoredLines; the report prints 1..PrintedLines.
inline constexpr int StoredLines = 32;
inline constexpr int PrintedLines = 12;
// Lines the evaluation adds begin so; it uses lines 1..EvalLines.
inline constexpr char EvalPrefix[] = "EV: ";
inline constexpr int EvalLines = 30;
} // namespace RemarkRecord

// A numbered key: remarkKey(RemarkRecord::Remark, 3) is "REM3".
QString remarkKey(const char *pattern, int number);
// Lines 1..count of one kind (RemarkRecord::Remark or TechnicalChange) of a record's REMARK, as
// text; a missing line is empty.
QStringList remarkLines(const QAny &veh, const char *pattern,
                        int count = RemarkRecord::StoredLines);
// Writes the non-empty lines under their position (line i under number i + 1) into the REMARK
// section of veh; lines of the other kind stay.
void writeRemarkLines(QAny &veh, const char *pattern, const QStringList &lines);
