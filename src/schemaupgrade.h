#pragma once

// Brings the station database up to the current schema version, one recorded step at a time.
void testVersionDb();
// The steps to 1432 (templates N, O, R and the default administrator password) and 1433
// (templates from a list); false when a statement failed.
bool upgradeTo1432();
bool upgradeTo1433();
