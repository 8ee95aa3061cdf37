#pragma once

#include "qany.h"

#include <QString>

// The rules of what is a secret and how it shows, for the SQL judge, every table view, history
// tree, export and debug line.

// Names of columns and configuration keys whose values are secrets and never reach debug
// output or a log row.
bool isSecretName(const QString &name);
// Whether the table ("orxG.CONFIG", "config", orxL."config") is one of the CONFIG tables.
bool isConfigTable(const QString &table);
// Whether a row of the table holds a secret: a CONFIG row whose KEY is a secret name (or that
// was read without its KEY), or a filled column whose name is one.
bool holdsSecret(const QString &table, const QAny &row);
// The rows (a List) or the row (a Hash) of the table with every secret shown as "********":
// each column but KEY of such a CONFIG row, and each filled column whose name is a secret
// name. The rule of every table view, history tree and export.
QAny maskSecrets(const QString &table, const QAny &rows);
// What a masked secret shows instead.
QString maskedSecretText();
