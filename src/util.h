#pragma once

#include "db.h"
#include "qany.h"

#include <QString>
#include <QVariantList>

class QImage;
class QObject;
class QWidget;

// ---- Files ----------------------------------------------------------------------------------

// The folder every relative file name is resolved against: ORX3_HOME when it is set, else the
// folder of the program.
QString programFolder();
// A file or folder name relative to programFolder().
QString programFile(const QString &name);
// The workstation's settings file "ORX3PadDesk.ini".
QString settingsFileName();

// ---- SQL text -------------------------------------------------------------------------------

// An SQL string literal: the text in single quotes, every single quote inside doubled.
QString sqlString(const QString &text);
// The literal of one bound value: NULL, a number in plain decimal, else an SQL string literal.
QString sqlLiteral(const QVariant &value);
// The statement with every ? placeholder outside quotes replaced by the literal of the next
// value; a null text when placeholders and values do not pair up.
QString sqlWithLiterals(const QString &sql, const QVariantList &values);
// The operation and the table a statement names ("INSERT orxL.config"), for log rows that must
// not carry the statement's values.
QString sqlStatementSummary(const QString &sql);
// A plain SQL identifier: a letter or underscore, then letters, digits or underscores.
bool isSqlIdentifier(const QString &name);
// Names of columns and configuration keys whose values are secrets and never reach debug
// output or a log row.
bool isSecretName(const QString &name);

// ---- Configuration and query helpers --------------------------------------------------------

QString getLocalConfig(const QString &key);
bool setLocalConfig(const QString &key, const QString &value);
QString getGlobalConfig(const QString &key);
bool setGlobalConfig(const QString &key, const QString &value);

// The first value of the first row of a query; empty when there is none.
QString GetDbField(QString sql);
// "INSERT OR REPLACE" of a Hash record, every value a quoted literal; a null text when there is
// nothing to insert. Keys that are not plain identifiers are left out.
QString insertString(const QString &table, QAny record);

// Pauses while the application keeps processing its events.
void waitMs(int ms);

bool hasTableVersion(QString table);
void loadTranslator(QString lang, QObject *parent);
void storeWidgetGeometry(QWidget *w, QString group);
void restoreWidgetGeometry(QWidget *w, QString group);
bool imageToBase64(const QImage &img, QString &out);
bool imageFromBase64(QImage &img, const QString &text);

// ---- Record text columns --------------------------------------------------------------------

// INI-like text of a Hash of sections: "[section]\n" then "key=value\n" lines.
QString qanyToIniText(QAny data);
// The Hash of sections of INI-like text, every value a String; Null when there is no key line.
QAny iniTextToQAny(QString text);

// ---- Event log writers ----------------------------------------------------------------------

void addLogTest(QAny veh);
void addLogVeh(QAny veh, QString text);
void addLogVid(const QString &text, LogType type);
void addLog(LogType type, const QString &text);
void addLogVidMsg(const QString &text);
void addLogVehVid(QAny veh, QString text);
