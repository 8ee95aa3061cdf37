#pragma once

#include "qany.h"

#include <QString>

// Readers of the national register's XML answers into one-level Hash records of texts.

// A ZapisnikTP answer into rec (a Hash the caller made): every value of the record's sections
// as a String, entries already in rec kept. ERRMSG "Napaka v XML datoteki!" for text that is
// not XML, "Ni podatkov v XML datoteki!" when it holds no record data; ERRID and ERRMSG from
// the register's error block.
void getXmlZap(const QString &xml, QAny &rec);

// A Hash of Hashes into one Hash of String values; Null when there is no inner key.
QAny flattenXmlHash(QAny src);
// Writes text to the dump file "res/<name><hh-mm-ss>.txt"; nothing when "res" is missing.
void writeResFile(const QString &name, const QString &text);
// Switches the readers' dump files on or off (on at start).
void setXmlDump(bool on);
