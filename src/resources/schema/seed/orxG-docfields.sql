-- Demo data of our own, not a station's: three extra document fields, so that a fresh station's
-- document page shows a form. A station changes or deactivates them in the parameter editor.
-- DATA is the field's definition (JSON); MNEMONIC the key of its value in the record's DOC.
INSERT INTO orxG.PARAMS (TYPE, MNEMONIC, NOTE, ACTIVE, IND, DATA) VALUES
  ('DOC', 'DEMO_TELEFON', 'Telefon lastnika', 1, 1,
   '{"TYPE":0,"LEN":32,"MUSTEDIT":false,"READONLY":false,"MINWID":"100","MAXWID":"200","HEIGHT":"30"}'),
  ('DOC', 'DEMO_TAHOGRAF', 'Tahograf', 1, 2,
   '{"TYPE":3,"SEL":0,"LIST":["Ni vgrajen","Analogni","Digitalni"],"CANEDIT":false,"DEFIND":-1,"MUSTEDIT":false,"READONLY":false,"MINWID":"100","MAXWID":"200","HEIGHT":"30"}'),
  ('DOC', 'DEMO_PLOMBA', 'Plomba cela', 1, 3,
   '{"TYPE":2,"V0":"0","V1":"1","MUSTEDIT":false,"READONLY":false,"MINWID":"","MAXWID":"","HEIGHT":""}');
