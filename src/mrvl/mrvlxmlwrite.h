#pragma once

#include "eval/evalutil.h"
#include "qany.h"

#include <QString>
#include <QStringList>

#include <optional>

class QDomDocument;

// The writer of the register's inspection record ZapisnikTP: the record's stored register
// document (XMLF) completed with the results of the inspection. The record is only read.

// XMLF completed with every result of veh; empty when xml is not well-formed. REMTRA in veh
// (whatever its value) removes the trailer section first. A value that the number reader refuses
// is not written; its element name is added to refused, and the sender stops on any.
QString writeVehToXml(const QString &xml, QAny veh, QStringList *refused = nullptr);
// Brakes, findings, headlamps, report number (REPNO), status, remarks, inspector, tyre tread,
// odometer and exhaust, in this order; true when each of brakes, findings, headlamps and exhaust
// had something to write.
bool writeDivToXml(QDomDocument *doc, QAny veh);
// Headlamp aim codes; false when LIGHTS/LIGHTS holds no DIPPL.
bool writeLigToXml(QDomDocument *doc, QAny veh);
// Smoke opacity, or else the exhaust gases, of those judged for the vehicle's fuel (the paper's);
// false when there is neither.
bool writeExhToXml(QDomDocument *doc, QAny veh);
// Removes the first Trailer section of ZapisnikTP.
void removeTrailer(QDomDocument *doc);
// A headlamp aim text as the register's aim code "0".."9"; empty for an empty text.
QString xmlAimCode(const QString &aim);

// Sets ZapisnikTP/section/name to value: an element of that name is replaced in place (the
// first one, its attributes dropped), any other is appended; a missing section is appended to
// ZapisnikTP. Nothing happens without a ZapisnikTP element.
void setZapisnikElement(QDomDocument *doc, const QString &section, const QString &name,
                        const QString &value);

// Sets the element to a value that the number reader gave; nullopt (a refused value) writes
// nothing and names the element among the refused values of the running write.
void setCheckedElement(QDomDocument *doc, const QString &section, const QString &name,
                       const std::optional<QString> &value);
// A number of the record as the register takes it: a decimal point, empty when there is none,
// nullopt when the number reader refuses it.
std::optional<QString> registerNumber(const QString &v, Quantity quantity);

// Unit conversions of a number written with a decimal point or comma, rounded once to a whole
// number: bar to kPa, kg to daN, N to daN. An empty text (nothing measured) gives an empty text;
// a text that the number reader refuses gives nullopt.
std::optional<QString> xmlBarToKPa(QString v);
std::optional<QString> xmlKgToDaN(QString v);
std::optional<QString> xmlNToDaN(QString v);
