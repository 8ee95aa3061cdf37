-- Global data ("ORXnet.s3db", attached as orxG): code lists, parameters, print templates,
-- legal limits.
-- Backups re-create these tables from their stored definitions with the schema name put in,
-- so keep one table per statement. Table names are unique across the station's files, but
-- config, which is defined identically in orxL and orxG.

-- Identical to orxL.config: unqualified table_info(config) may resolve to either.
CREATE TABLE orxG.config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT DEFAULT '');

-- Exactly one row; the start-up upgrade only updates it. Mixed case as the upgrade spells it.
CREATE TABLE orxG.version (Version INTEGER);

-- One title per first letter: templates are looked up by TITLE LIKE '<letter>%'.
CREATE TABLE orxG.PRINTORX3 (TITLE TEXT PRIMARY KEY NOT NULL, TEMPLATE TEXT DEFAULT '',
  PDESC TEXT DEFAULT '');

-- DATA stays the last column.
CREATE TABLE orxG.PARAMS (ID INTEGER PRIMARY KEY, TYPE TEXT DEFAULT '', MNEMONIC TEXT DEFAULT '',
  NOTE TEXT DEFAULT '', ACTIVE INTEGER DEFAULT 1, IND INTEGER DEFAULT 0, DATA TEXT DEFAULT '');

-- Register code lists. IDMRVL is the register's id (not unique); lookups concatenate the text
-- columns, so they default to ''.
CREATE TABLE orxG.A01VRSTEREGTAB (ID INTEGER PRIMARY KEY, IDMRVL INTEGER, TIP TEXT DEFAULT '',
  VRSTA TEXT DEFAULT '', PODVRSTA TEXT DEFAULT '', KATEGORIJA TEXT DEFAULT '');

CREATE TABLE orxG.A04KATEGORIJE (ID INTEGER PRIMARY KEY, IDMRVL INTEGER, SIFRA1 TEXT DEFAULT '',
  SIFRA2 TEXT DEFAULT '', OPIS TEXT DEFAULT '');

CREATE TABLE orxG.A05NADGRADNJE (ID INTEGER PRIMARY KEY, IDMRVL INTEGER, OZNAKA TEXT DEFAULT '',
  OPIS TEXT DEFAULT '');

CREATE TABLE orxG.A06DODNADGRADNJE (ID INTEGER PRIMARY KEY, IDMRVL INTEGER,
  OPIS TEXT DEFAULT '');

CREATE TABLE orxG.A07BARVE (ID INTEGER PRIMARY KEY, IDMRVL INTEGER, OZNAKA TEXT DEFAULT '',
  OPIS TEXT DEFAULT '');

CREATE TABLE orxG.A08RAZLOGI (ID INTEGER PRIMARY KEY, IDMRVL INTEGER, OPIS TEXT DEFAULT '');

CREATE TABLE orxG.A13GORIVO (ID INTEGER PRIMARY KEY, IDMRVL INTEGER, OZNAKA TEXT DEFAULT '',
  OPIS TEXT DEFAULT '');

-- Defect catalogue. The category columns M1..T say whether an item applies (1 = applies).
-- Parents precede their children in rowid order.
CREATE TABLE orxG.A14POSTAVKE ([ID] INTEGER  PRIMARY KEY NOT NULL,[PREDHODNIK_ID] INTEGER  NULL,[OZNAKA] text  NULL,[OPIS] text  NULL,
  M1 INTEGER DEFAULT 1, M2 INTEGER DEFAULT 1, M3 INTEGER DEFAULT 1, N INTEGER DEFAULT 1, O INTEGER DEFAULT 1,
  L INTEGER DEFAULT 1, T INTEGER DEFAULT 1);

CREATE TABLE orxG.A15RAZLOGI ([ID] INTEGER  PRIMARY KEY NOT NULL,[TEH_ZAP_POSTAVKA_ID] INTEGER  NULL,[OPIS] text  NULL,[POMANKLJIVOST] INTEGER  NULL,[NAPAKA] INTEGER  NULL,[KRITICNA_NAPAKA] INTEGER  NULL);

-- Same text as the country code list import creates.
CREATE TABLE orxG.A16DRZAVE ([ID] INTEGER  PRIMARY KEY NOT NULL,[IDMRVL] INTEGER  NOT NULL,[KODATRI] INTEGER  NULL,[KODADVA] text NULL,[TSDRZAVASIFRA] INTEGER  NULL,[TSAVTOKODA] INTEGER  NULL,[CLANEU] text  NULL,[IMESLO] text  NULL,[IMEANG] text  NULL);

-- Legal limits, read by position and in rowid order: no secondary index on either table.
CREATE TABLE orxG.evalbrk (ID INTEGER PRIMARY KEY, KAT TEXT DEFAULT '', SA20100728 TEXT DEFAULT '',
  HA20100728 TEXT DEFAULT '', SB20100728 TEXT DEFAULT '', HB20100728 TEXT DEFAULT '',
  SB19881001 TEXT DEFAULT '', SB19890101 TEXT DEFAULT '', SB19911001 TEXT DEFAULT '');

CREATE TABLE orxG.evalexh (ID INTEGER PRIMARY KEY, COIDLE TEXT DEFAULT '', COHIGH TEXT DEFAULT '',
  LAMBDAMIN TEXT DEFAULT '', LAMBDAMAX TEXT DEFAULT '', DIESEL TEXT DEFAULT '',
  TURBODIESEL TEXT DEFAULT '');

-- The Euro 6 smoke limit and its introduction window per vehicle class (KAT: M2M3N2N3, M1,
-- "N1 1305" for N1 over 1305 kg, N1): first registrations from REGFROM up to but not including
-- REGUNTIL, dates written "yyyy-MM-dd" (or "dd.MM.yyyy").
CREATE TABLE orxG.evaleuro6 (ID INTEGER PRIMARY KEY, KAT TEXT DEFAULT '', REGFROM TEXT DEFAULT '',
  REGUNTIL TEXT DEFAULT '', OPACEURO6 TEXT DEFAULT '');

-- Station units. CITTY is spelled so on purpose.
CREATE TABLE orxG.tslist (CODE INTEGER PRIMARY KEY NOT NULL, NAME TEXT DEFAULT '',
  CITTY TEXT DEFAULT '', ADDRESS TEXT DEFAULT '');

CREATE TABLE orxG.MRVLNAPAKE (ID INTEGER PRIMARY KEY, OZNAKA TEXT DEFAULT '', OPIS TEXT DEFAULT '');

-- Seed rows.

-- The schema above already holds every upgrade step up to this one, so the start-up upgrade
-- has nothing to do.
INSERT INTO orxG.version (Version) VALUES (1439);
