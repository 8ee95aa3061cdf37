-- Station data ("ORXnetLOC.s3db", attached as orxL).
-- Backups re-create these tables from their stored definitions with the schema name put in,
-- so keep one table per statement. Table names are unique across the station's files, but
-- config, which is defined identically in orxL and orxG.

-- Identical to orxG.config: unqualified table_info(config) may resolve to either.
CREATE TABLE orxL.config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT DEFAULT '');

CREATE TABLE orxL.inspector (ID INTEGER PRIMARY KEY AUTOINCREMENT, FNAME TEXT DEFAULT '',
  LNAME TEXT DEFAULT '', PASS TEXT DEFAULT '', CODE TEXT DEFAULT '', ADMIN INTEGER DEFAULT 0,
  STATUS INTEGER DEFAULT 0);

CREATE TABLE orxL.logs (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, LTIME TIMESTAMP NULL,
  LTYPE VARCHAR(24) NULL, LTEXT TEXT NULL);

-- Spelled as the upgrade that introduced it creates it.
CREATE TABLE orxL.VIDLOGS ([ID] INTEGER  NOT NULL PRIMARY KEY AUTOINCREMENT,[LTIME] TIMESTAMP  NULL,[LTYPE] VARCHAR(24)  NULL,[LTEXT] TEXT  NULL);

-- One inspection item group per catalogue item (ID = orxG.A14POSTAVKE.ID). No secondary index:
-- readers rely on rowid order.
CREATE TABLE orxL.SLIST (ID INTEGER PRIMARY KEY, SLED TEXT DEFAULT '');

CREATE TABLE orxL.vlist (ID INTEGER PRIMARY KEY AUTOINCREMENT, VTEXT TEXT DEFAULT '',
  VTYP TEXT DEFAULT '');

-- Report number claims: one row per number given out, found again by its token.
CREATE TABLE orxL.REPNOCLAIM (NUM INTEGER PRIMARY KEY, TOKEN TEXT DEFAULT '');

-- Wrong password tries per account: the count in a row, the moment the next try may come (ms
-- since 1970 on the database's clock) and the try that holds the account while it is checked.
CREATE TABLE orxL.LOGINFAIL (ACCOUNT TEXT PRIMARY KEY NOT NULL, TRIES INTEGER DEFAULT 0,
  RETRYAT INTEGER DEFAULT 0, CLAIM TEXT DEFAULT '');

-- Seed rows.
INSERT INTO orxL.config (KEY, VALUE) VALUES ('CURZAP', '1');
