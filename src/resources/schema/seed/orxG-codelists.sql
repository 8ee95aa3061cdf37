-- Demo data: register code lists for a fresh station, so that a vehicle can be entered before
-- the station imports the national register's own lists. The ids (IDMRVL) and texts are our own
-- demo values, not the register's. Category codes are SIFRA1||SIFRA2; diesel fuels start with
-- "D", petrol ones with "P"; fuel id 1 has no exhaust test.

INSERT INTO orxG.A04KATEGORIJE (ID, IDMRVL, SIFRA1, SIFRA2, OPIS) VALUES
  (1, 11, 'M', '1', 'Osebni avtomobil'),
  (2, 12, 'M', '2', 'Avtobus do 5 t'),
  (3, 13, 'M', '3', 'Avtobus nad 5 t'),
  (4, 21, 'N', '1', 'Lahko tovorno vozilo'),
  (5, 22, 'N', '2', 'Tovorno vozilo do 12 t'),
  (6, 23, 'N', '3', 'Tovorno vozilo nad 12 t'),
  (7, 31, 'O', '1', 'Priklopno vozilo do 0,75 t'),
  (8, 32, 'O', '2', 'Priklopno vozilo do 3,5 t'),
  (9, 33, 'O', '3', 'Priklopno vozilo do 10 t'),
  (10, 34, 'O', '4', 'Priklopno vozilo nad 10 t'),
  (11, 41, 'L', '1e', 'Kolo z motorjem'),
  (12, 42, 'L', '2e', 'Trikolesno kolo z motorjem'),
  (13, 43, 'L', '3e', 'Motorno kolo'),
  (14, 44, 'L', '4e', 'Motorno kolo s prikolico'),
  (15, 45, 'L', '5e', 'Motorni tricikel'),
  (16, 46, 'L', '6e', 'Lahki štirikolesnik'),
  (17, 47, 'L', '7e', 'Štirikolesnik'),
  (18, 51, 'T', '', 'Traktor');

INSERT INTO orxG.A05NADGRADNJE (ID, IDMRVL, OZNAKA, OPIS) VALUES
  (1, 1, 'AA', 'Limuzina'),
  (2, 2, 'AB', 'Kombilimuzina'),
  (3, 3, 'AC', 'Karavan'),
  (4, 4, 'AD', 'Kupe'),
  (5, 5, 'AE', 'Kabriolet'),
  (6, 6, 'AF', 'Večnamensko vozilo'),
  (7, 7, 'BA', 'Tovorno vozilo'),
  (8, 8, 'BB', 'Dostavno vozilo'),
  (9, 9, 'BC', 'Vlačilec'),
  (10, 10, 'SA', 'Bivalno vozilo'),
  (11, 11, 'SC', 'Reševalno vozilo'),
  (12, 12, 'CA', 'Avtobus'),
  (13, 13, 'DA', 'Polpriklopnik'),
  (14, 14, 'DB', 'Priklopnik z ojesom'),
  (15, 15, 'DC', 'Priklopnik s centralno osjo');

INSERT INTO orxG.A06DODNADGRADNJE (ID, IDMRVL, OPIS) VALUES
  (1, 1, 'Brez'),
  (2, 2, 'Hladilnik'),
  (3, 3, 'Cisterna'),
  (4, 4, 'Dvižna ploščad'),
  (5, 5, 'Prekucnik');

INSERT INTO orxG.A07BARVE (ID, IDMRVL, OZNAKA, OPIS) VALUES
  (1, 1, '1', 'Bela'),
  (2, 2, '2', 'Rumena'),
  (3, 3, '3', 'Oranžna'),
  (4, 4, '4', 'Rdeča'),
  (5, 5, '5', 'Vijolična'),
  (6, 6, '6', 'Modra'),
  (7, 7, '7', 'Zelena'),
  (8, 8, '8', 'Siva'),
  (9, 9, '9', 'Rjava'),
  (10, 10, '10', 'Črna');

INSERT INTO orxG.A13GORIVO (ID, IDMRVL, OZNAKA, OPIS) VALUES
  (1, 1, 'E', 'Elektrika'),
  (2, 2, 'P', 'Bencin'),
  (3, 3, 'D', 'Dizel'),
  (4, 4, 'PP', 'Bencin in utekočinjen naftni plin'),
  (5, 5, 'PE', 'Bencin in elektrika'),
  (6, 6, 'DE', 'Dizel in elektrika');

INSERT INTO orxG.A16DRZAVE (ID, IDMRVL, KODATRI, KODADVA, CLANEU, IMESLO, IMEANG) VALUES
  (1, 705, 'SVN', 'SI', 'DA', 'Slovenija', 'Slovenia'),
  (2, 40, 'AUT', 'AT', 'DA', 'Avstrija', 'Austria'),
  (3, 191, 'HRV', 'HR', 'DA', 'Hrvaška', 'Croatia'),
  (4, 380, 'ITA', 'IT', 'DA', 'Italija', 'Italy'),
  (5, 348, 'HUN', 'HU', 'DA', 'Madžarska', 'Hungary'),
  (6, 276, 'DEU', 'DE', 'DA', 'Nemčija', 'Germany'),
  (7, 688, 'SRB', 'RS', 'NE', 'Srbija', 'Serbia'),
  (8, 70, 'BIH', 'BA', 'NE', 'Bosna in Hercegovina', 'Bosnia and Herzegovina');

-- Demo plate types of our own, every plate group (KATEGORIJA holds its group letters; A: the
-- others). Of the ordinary "M" plates the car plate comes second, the row a cleared query panel
-- takes.
INSERT INTO orxG.A01VRSTEREGTAB (ID, IDMRVL, TIP, VRSTA, PODVRSTA, KATEGORIJA) VALUES
  (1, 2, 'K', 'Kratka tablica', 'navadna', 'LM'),
  (2, 1, 'A', 'Avtomobilska tablica', 'navadna', 'MN'),
  (3, 3, 'AP', 'Tablica s poljubnim napisom', 'posebna', 'MN'),
  (4, 4, 'PR', 'Tablica za priklopno vozilo', 'navadna', 'O'),
  (5, 5, 'TR', 'Traktorska tablica', 'navadna', 'T'),
  (6, 6, 'MK', 'Motoristična tablica', 'navadna', 'L'),
  (7, 7, 'DT', 'Diplomatska tablica', 'posebna', 'A'),
  (8, 8, 'PT', 'Preizkusna tablica', 'navadna', 'A');

-- Demo texts of the register's inspection reasons, by the ids the query panel sends.
INSERT INTO orxG.A08RAZLOGI (ID, IDMRVL, OPIS) VALUES
  (1, 1, 'Redni'),
  (2, 2, 'Redni s CEMT'),
  (3, 3, 'Izredni TP'),
  (4, 4, 'Pregled spremembe barve'),
  (5, 5, 'TP narejen v tujini');
