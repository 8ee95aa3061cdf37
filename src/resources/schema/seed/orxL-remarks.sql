-- Demo data: a few ready-made remark texts for the remark pick list of a fresh station.
INSERT INTO orxL.vlist (VTEXT, VTYP) VALUES
  ('Vozilo je onesnaženo, pregled podvozja otežen.', 'REMARK'),
  ('Priporočena zamenjava zavorne tekočine.', 'REMARK'),
  ('Pnevmatike na meji dovoljene obrabe.', 'REMARK'),
  ('Lastnik opozorjen na puščanje olja.', 'REMARK');
