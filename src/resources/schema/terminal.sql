-- Main file of the field edition ("teren/orx3Terminal.db"): the terminal log, a ring of rows
-- written by INSERT OR REPLACE on idx. DataBase creates the same table when it is missing.

CREATE TABLE logs (idx INTEGER UNIQUE, user TEXT, ftimestamp INTEGER, llevel INTEGER,
  lgroup INTEGER, fmessage TEXT, data TEXT);
