#pragma once

#include "columnlabels.h"
#include "db.h"
#include "qany.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QColor;
class QComboBox;
class QIcon;
class QImage;
class QLineEdit;
class QObject;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// ---- Files ----------------------------------------------------------------------------------

// The folder every relative file name is resolved against: ORX3_HOME when it is set, else the
// folder of the program.
QString programFolder();
// A file or folder name relative to programFolder().
QString programFile(const QString &name);
// The text as a part of a file name: no folder separator, drive colon, wildcard or control
// character (each becomes "_"), and no leading dot.
QString fileNamePart(const QString &text);
// The workstation's settings file "ORX3PadDesk.ini".
QString settingsFileName();
// The value of a key ("GROUP/KEY") of the settings file; defaultValue when it is not set.
QVariant programSetting(const QString &key, const QVariant &defaultValue = QVariant());
// Makes every file and folder the process creates from now on its user's alone (600, 700): the
// settings, backups, exports, reports and dumps hold hashes, sealed secrets and counts. Called
// first thing at start.
void keepWrittenFilesPrivate();
// QFile::copy, but the copy is its user's alone whatever the source's mode, which QFile::copy
// keeps, where its file system has modes.
bool copyFilePrivately(const QString &from, const QString &to);

// ---- Program ------------------------------------------------------------------------------

// TEREN/ON of the settings file, false when it is not set.
bool readTerenOn();
// SERVER/NAME of the settings file, "127.0.0.1" when it is not set; read afresh on each call.
QString readServerName();
// True while an administrator is logged in.
bool adminLoggedIn();
// A name that may stand as the inspector of a group or of a record: not empty, and no
// administrator's login (whose display name holds "Administrator", as no inspector's may).
bool isInspectorName(const QString &name);
// The logged-in user's display name where he may be an inspector; empty for an administrator
// and with nobody logged in.
QString loggedInInspectorName();
// Why an inspector's action is refused while an administrator is logged in.
QString adminLoggedInText();
// False, with adminLoggedInText on the banner, while an administrator is logged in.
bool checkNotAdmin();
// Processes the pending events once.
void processEvents();
// Asks for a restart through the handler the entry function set; without one (in a test
// program) the request is logged and the run goes on.
void restartApplication();
void setRestartHandler(std::function<void()> handler);
// Starts the program again, detached, with the same arguments, and ends this run: the entry
// function's restart handler.
void quitAndStartAgain();

// ---- SQL text -------------------------------------------------------------------------------

// An SQL string literal: the text in single quotes, every single quote inside doubled.
QString sqlString(const QString &text);
// An SQL identifier: the name in double quotes, every double quote inside doubled.
QString sqlIdentifier(const QString &name);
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
// ---- Configuration and query helpers --------------------------------------------------------

QString getLocalConfig(const QString &key);
// The same where the answer decides: no value when the read failed.
std::optional<QString> readLocalConfig(const QString &key);
bool setLocalConfig(const QString &key, const QString &value);
QString getGlobalConfig(const QString &key);
bool setGlobalConfig(const QString &key, const QString &value);

// The first value of the first row of a query; empty when there is none.
QString GetDbField(QString sql);

// Pauses while the application keeps processing its events.
void waitMs(int ms);

bool hasTableVersion(QString table);
void loadTranslator(QString lang, QObject *parent);
void storeWidgetGeometry(QWidget *w, QString group);
void restoreWidgetGeometry(QWidget *w, QString group);
bool imageToBase64(const QImage &img, QString &out);
bool imageFromBase64(QImage &img, const QString &text);

// ---- Record text columns --------------------------------------------------------------------

// INI-like text of a Hash of sections: "[section]\n" then "key=value\n" lines. A value that
// starts or ends with a blank or a quote, or holds a line break, is written in quotes with
// backslashes and line breaks escaped; a name holding "=", "[", "]" or a line break is left out.
QString qanyToIniText(QAny data);
// The Hash of sections of INI-like text, every value a String; Null when there is no section
// and no key line. Quotes around a value are dropped, and escapes inside them undone.
QAny iniTextToQAny(QString text);
// The entry key of a Hash, made an empty Hash first when it is none, as a handle that shares it
// (a Null entry filled through a copied handle would not be seen by the record).
QAny hashEntry(QAny parent, const QString &key);

// ---- Event log writers ----------------------------------------------------------------------

void addLogTest(QAny veh);
void addLogVeh(QAny veh, QString text);
void addLogVid(const QString &text, LogType type);
void addLog(LogType type, const QString &text);
void addLogVidMsg(const QString &text);
void addLogVehVid(QAny veh, QString text);

// ---- Table, tree and combo helpers ----------------------------------------------------------
// A cell is addressed by column, then row; cells without an item are skipped.

void clearTable(QTableWidget *t);
void setCellText(QTableWidget *t, QString text, int col, int row);
void setCellColor(QTableWidget *t, QColor color, int col, int row);
int findComboText(QComboBox *c, QString text);
void colorCellsMatching(QTableWidget *t, int col, QString text, QColor color);
// The first colour for cells with text, the second for empty ones.
void colorColumnIf(QTableWidget *t, int col, QColor filled, QColor empty);
void setColumnAlignment(QTableWidget *t, int col, int alignment);
void setColumnColor(QTableWidget *t, int col, QColor color);
void setColumnBold(QTableWidget *t, int col);
// The first column whose header text, or key (headerKey), is header; -1 when none is.
int findColumnByHeader(QTableWidget *t, QString header);
// Cells of the column headed header whose text is value get the colour and the new text.
void colorRowsByHeader(QTableWidget *t, QString header, QString value, QString newText,
                       QColor color);
void setColumnIcon(QTableWidget *t, int col, QString value, QIcon icon);
// A red background when error is set; returns !error.
bool setErrorStyle(QWidget *w, bool error);
// The edit's text in upper case, the cursor where the user left it; false when it already was.
bool upperCaseText(QLineEdit *edit);

// One column per key (matched exactly), headed by its columnLabel; the table is not cleared.
// Stored dates are shown in the display format. Each header item keeps its key under
// Qt::UserRole (headerKey).
void qanyToTable(QAny rows, QTableWidget *t, QStringList keys);
// Clears the table, then one column per key matched to the first row's keys without regard to
// case, under the given headers; stored dates are shown in the display format.
void qanyToTableKeys(QAny rows, QTableWidget *t, QStringList keys, QStringList headers);
// The cells of the column with this key (headerKey) show the word of their code; storedCellText
// still gives the code.
void showCodeWords(QTableWidget *t, const QString &key, CodeList list);
// The key of a column filled by qanyToTable or qanyToTableKeys; the header text for other
// columns.
QString headerKey(QTableWidget *t, int col);
// The value of a cell that qanyToTable or qanyToTableKeys filled, as read: a date shown in the
// display format gives its stored text. Empty for no item.
QString storedCellText(const QTableWidgetItem *item);
// The cell shows text in place of its value; storedCellText still gives the value.
void showInPlaceOfStored(QTableWidgetItem *item, const QString &text);
// The entries of keys equal to an entry of wanted after conversion to upper case.
QStringList keysMatching(QStringList wanted, QStringList keys);
// Adds the value as the top entry of a visible tree, keeping the newest maxItems entries.
void addQAnyToTree(QAny value, QTreeWidget *tree, QString title, int maxItems);
// The same, visible or not.
void insertQAnyToTree(QAny value, QTreeWidget *tree, const QString &title, int maxItems);
void fillTreeItem(QAny value, QTreeWidgetItem *item);
// The NAME values ordered by CID 0, 1, 2, ...; a gap ends the list.
QStringList namesByCid(QAny rows);
// Appends the first value of each row; the combo box is not cleared.
void fillComboFromSql(QComboBox *c, QString sql);
void sqlToStringList(QStringList &list, QString sql);
void sqlToStringList(QStringList &list, const QString &sql, const QVariantList &values);
