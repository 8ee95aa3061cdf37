#pragma once

#include "qany.h"

#include <QString>
#include <QStringList>

// Readers of the national register's XML answers into one-level Hash records of texts.
// Every reader fills rec (a Hash the caller made); callers decide success by the absence of
// ERRMSG. ERRMSG is "Napaka v XML datoteki!" for text that is not XML and "Ni podatkov v XML
// datoteki!" when the answer holds no data; the register's error block gives ERRID and ERRMSG.
// Elements that are missing, empty or hold "nn" give no entry; entries already in rec are kept.

// A ZapisnikTP answer (the inspection record).
void getXmlZap(const QString &xml, QAny &rec);
// A MRVLVoziloStezaData answer (vehicle data); the inspections under the prefixes VTP and ZTP.
void getXmlPod(const QString &xml, QAny &rec);
// A MRVLVoziloStezaDataDodatno answer (additional data); always dumped.
void getXmlDod(const QString &xml, QAny &rec);
// A LoginInfo answer; a present element gives an entry even when it is empty.
void getXmlLog(const QString &xml, QAny &rec);
// A code list: rec becomes {"SifrantDataId": [{id, Sifra, Oznaka, Opis, VeljaOd, VeljaDo}, ...]}
// with one row per Sifra element anywhere in the document, or {ERRMSG, ERRID}.
void getXmlSifrant(const QString &xml, QAny &rec);

// The owner a ZapisnikTP document names (section Lastnik): "surname name" and "street number,
// place"; empty texts for what it does not name, and for text that is not XML.
struct RegisterOwner
{
    QString name;
    QString address;
};
RegisterOwner getXmlOwner(const QString &xml);

// Parses xml into document; false, with ERRMSG in rec's shared record, when it is not XML.
bool openXml(const QString &xml, QAny rec, QAny &document);
// In a parsed document (xmlToQAny): the first element of each name in turn; Null when one is
// missing.
QAny xmlChildPath(const QAny &element, const QStringList &names);
// The register's error block Message/Method/Error of a parsed document as {ERRID, ERRMSG}; Null
// when there is none.
QAny mrvlErrorOf(const QAny &document);

// Parsed documents (openXml) into nested records: the root entry holds one Hash per section,
// or only {"Error": {ERRID, ERRMSG}} for an error answer.
QAny parseXmlZapisnik(const QAny &document);
QAny parseXmlPodatki(const QAny &document);
QAny parseXmlDodatno(const QAny &document);
QAny parseXmlLoginInfo(const QAny &document);
QAny parseXmlMeritve(const QAny &document);
// The List of code-list rows, or {ERRMSG, ERRID} for an error answer.
QAny parseXmlSifrant(const QAny &document);

// A Hash of Hashes into one Hash of String values, sections in name order (a name held by two
// sections keeps the value of the later one); Null when there is no inner key.
QAny flattenXmlHash(QAny src);
// Every register name rec lacks gets "/" (for printing); rec becomes a record of its own.
void fillEmptyMrvlFields(QAny &rec);
// Writes text to the dump file "res/<name><hh-mm-ss>.txt" in Windows-1250; nothing when "res"
// is missing.
void writeResFile(const QString &name, const QString &text);
// Switches the readers' dump files on or off (on at start); getXmlDod dumps either way.
void setXmlDump(bool on);
