#pragma once

#include "qany.h"

#include <QString>

class QWidget;

// The definition of one of the station's own document fields: the JSON text in DATA of an
// orxG.PARAMS row of TYPE "DOC" (MNEMONIC is the field's name, NOTE its label). Only the keys of
// the definition's TYPE count; a missing key reads as 0, an empty text or false.
namespace DocFieldDef {

enum Type { LineEdit = 0, Number = 1, CheckBox = 2, ComboBox = 3, GroupBox = 4, TextEdit = 5 };

inline const QString KeyType = QStringLiteral("TYPE");
inline const QString KeyLen = QStringLiteral("LEN");
inline const QString KeyMin = QStringLiteral("MIN");
inline const QString KeyMax = QStringLiteral("MAX");
inline const QString KeyV0 = QStringLiteral("V0");
inline const QString KeyV1 = QStringLiteral("V1");
inline const QString KeySel = QStringLiteral("SEL"); // 0 the fixed LIST, 1 the SQL query
inline const QString KeyList = QStringLiteral("LIST");
inline const QString KeySql = QStringLiteral("SQL");
inline const QString KeySqlField = QStringLiteral("SQLFLD");
inline const QString KeyCanEdit = QStringLiteral("CANEDIT");
inline const QString KeyDefaultIndex = QStringLiteral("DEFIND");
inline const QString KeyItems = QStringLiteral("ITEMS"); // [{"LAB": ..., "SAVE": ...}]
inline const QString KeyItemLabel = QStringLiteral("LAB");
inline const QString KeyItemSave = QStringLiteral("SAVE");
inline const QString KeyDefault = QStringLiteral("DEF");
inline const QString KeyRowSpan = QStringLiteral("RSPAN");
inline const QString KeyColumnSpan = QStringLiteral("CSPAN");
inline const QString KeyMinHeight = QStringLiteral("MINHEI");
inline const QString KeyMinWidth = QStringLiteral("MINWID");
inline const QString KeyMaxWidth = QStringLiteral("MAXWID");
inline const QString KeyHeight = QStringLiteral("HEIGHT");
inline const QString KeyColor = QStringLiteral("COLOR");
inline const QString KeyFont = QStringLiteral("FONT");
inline const QString KeyReadOnly = QStringLiteral("READONLY");
inline const QString KeyMustEdit = QStringLiteral("MUSTEDIT");

// The definition of a DATA text: a Hash, empty for a text that holds no JSON object.
QAny fromText(const QString &text);
// Sets the definition's FONT on the widget, when it has one that Qt can read.
void applyFont(QWidget *widget, const QAny &def);
// The field values of a vehicle record: the DOC section of its DOC column, created when missing.
QAny fieldValues(QAny veh);

// Whether the query text holds DELETE, UPDATE or INSERT anywhere, in any case.
bool hasRefusedWord(const QString &sql);
// The rows of a combo box's item query, run read-only; an empty List, and a line on the banner,
// when SQLite's judgement refuses it: anything but one statement that only reads, a CONFIG
// table or a secret column read, through a view or a virtual table too.
QAny runItemQuery(const QString &sql, const QString &fieldName);

} // namespace DocFieldDef
