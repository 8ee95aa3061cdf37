#pragma once

#include "qany.h"

#include <QString>

class DbAccess;

// Finished and temporarily saved inspections (orxR.testres, orxR.tmpres) built from the shared
// layout fixtures, written into a station of either edition.
namespace RecordFixtures {

// The car of DocFixtures::laneCar closed with no defects: STATUS 2, report number "57-<n>",
// TDATE 2024-03-05 14:22:10, inspector "Novak Janez" (DOCG/PG_INSP and INSP), the document
// with the owner's data and the register's data, and the remarks of RemarkFixtures.
QAny finishedCar(int n = 1);

// Inserts the record (sub-records as INI text) into the table; the table gives the ID, which is
// returned; -1 when nothing was stored.
int store(DbAccess &db, const QString &table, const QAny &record);
// count copies of the record in one statement, copy i (1 to count) with REGNO "LJ <i>", REPNO
// "57-<i>" and TDATE i minutes after the record's; false when they were not stored.
bool storeCopies(DbAccess &db, const QString &table, const QAny &record, int count);
// count copies as storeCopies numbers them, dated evenly over the days up to now, the newest
// last, but every 97th copy dated 400 days back (a record put back onto the lane and stored
// again has a newer ID than its date).
bool storeOverDays(DbAccess &db, const QString &table, const QAny &record, int count, int days);

} // namespace RecordFixtures
