#pragma once

#include "qany.h"

#include <QString>

class QDomDocument;

// The writer of the register's inspection record ZapisnikTP: the record's stored register
// document (XMLF) completed with the results of the inspection. The record is only read.

// XMLF completed with every result of veh; empty when xml is not well-formed. REMTRA in veh
// (whatever its value) removes the trailer section first.
QString writeVehToXml(const QString &xml, QAny veh);
// Brakes, findings, headlamps, status, remarks, inspector, tyre tread, odometer and exhaust, in
// this order; true when each of brakes, findings, headlamps and exhaust had something to write.
bool writeDivToXml(QDomDocument *doc, QAny veh);
// Headlamp aim codes; false when LIGHTS/LIGHTS holds no DIPPL.
bool writeLigToXml(QDomDocument *doc, QAny veh);
// Smoke opacity, or else the exhaust gases; false when there is neither.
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

// Unit conversions of a number written with a decimal point or comma, rounded once to a whole
// number: bar to kPa, kg to daN, N to daN. Text that is no number counts as 0.
QString xmlBarToKPa(QString v);
QString xmlKgToDaN(QString v);
QString xmlNToDaN(QString v);
