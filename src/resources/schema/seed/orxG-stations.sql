-- Demo data: the inspection station of the demo station (STATION/CODE 7) in the list of
-- stations, so that the station data dialog and the printed report have a name and address.
-- The station is our own invention.

INSERT INTO orxG.tslist (CODE, NAME, CITTY, ADDRESS) VALUES
  (7, 'Demo tehnični pregledi d.o.o.', 'Ljubljana', 'Demonstracijska cesta 7');
