#pragma once

#include <QString>
#include <QStringList>

// The Slovenian heading of a database column or record key shown in a list; the key itself
// when the table has no label for it.
QString columnLabel(const QString &key);
QStringList columnLabels(const QStringList &keys);

// The code lists whose stored codes a list shows as words.
enum class CodeList {
    StageStatus, // VISSTAT, BRKSTAT, ...: 0 to 5
    InspectorActive, // STATUS of an inspector: above 0 may log in
    YesNo // a flag stored as a number: 0 no, any other yes
};
// The word a stored code stands for; the stored text itself when it is no code of the list.
QString codeWord(CodeList list, const QString &stored);
