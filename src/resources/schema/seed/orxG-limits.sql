-- Legal limits of a fresh station: minimum braking ratios and exhaust limits in per cent,
-- per cent by volume and m^-1, the public values of Directive 2014/45/EU, Annex I
-- (items 1.2.2, 1.4.2, 8.2.1.2 and 8.2.2.2). Figures the Directive does not give are marked
-- "own choice"; the station edits every row in the code-list dialog.
-- Values are texts with a decimal point; '' means no limit for that rule.

-- Brakes. getBrkLimits takes the first row in rowid order whose KAT contains the group code,
-- the measurement panel the first two characters of the category: keep the bare O rows before
-- the O2O3O4D* rows, and no other KAT containing "T".
-- SA/HA: service and parking brake from 2012-01-01; SB/HB: first registered before 2012-01-01.
-- The columns of the older rules stay empty: the Directive has no separate figure for them, so
-- SB20100728 applies to those vehicles too. Parking brake 16 % (item 1.4.2).
INSERT INTO orxG.evalbrk (ID, KAT, SA20100728, HA20100728, SB20100728, HB20100728,
  SB19881001, SB19890101, SB19911001) VALUES
  (1, 'M1', '58', '16', '50', '16', '', '', ''),
  (2, 'N1', '50', '16', '45', '16', '', '', ''),
  (3, 'M2M3', '50', '16', '50', '16', '', '', ''),
  (4, 'N2N3', '50', '16', '43', '16', '', '', ''),
  -- Light trailers have no brakes to judge.
  (5, 'O1', '', '', '', '', '', '', ''),
  -- Own choice: a trailer without a body code gets the semi-trailer figure, the lower of the two.
  (6, 'O2', '45', '16', '40', '16', '', '', ''),
  (7, 'O3', '45', '16', '40', '16', '', '', ''),
  (8, 'O4', '45', '16', '40', '16', '', '', ''),
  -- Body codes: DA semi-trailer, DB draw-bar trailer, DC centre-axle trailer (own choice: as a
  -- semi-trailer).
  (9, 'O2O3O4DA', '45', '16', '40', '16', '', '', ''),
  (10, 'O2O3O4DB', '50', '16', '40', '16', '', '', ''),
  (11, 'O2O3O4DC', '45', '16', '40', '16', '', '', ''),
  -- Own choice: tractors as light commercial vehicles.
  (12, 'T', '45', '16', '40', '16', '', '', ''),
  -- L categories: one combined figure for every year; their parking brake is not judged.
  (13, 'L1', '42', '', '42', '', '', '', ''),
  (14, 'L2', '40', '', '40', '', '', '', ''),
  (15, 'L3', '50', '', '50', '', '', '', ''),
  (16, 'L4', '46', '', '46', '', '', '', ''),
  (17, 'L5', '44', '', '44', '', '', '', ''),
  (18, 'L6', '40', '', '40', '', '', '', ''),
  (19, 'L7', '44', '', '44', '', '', '', '');

-- Exhaust: six rows read by position, ID order.
-- 1, 2: petrol without catalytic converter, idle CO before / from 1986-10-01.
-- 3, 4: petrol with catalytic converter before / from 2002-07-01: idle CO, high-idle CO,
--       lambda 1 +- 0.03.
-- 5, 6: diesel smoke opacity, older row naturally aspirated / turbocharged, newer row.
INSERT INTO orxG.evalexh (ID, COIDLE, COHIGH, LAMBDAMIN, LAMBDAMAX, DIESEL, TURBODIESEL) VALUES
  (1, '4.5', '', '', '', '', ''),
  (2, '3.5', '', '', '', '', ''),
  (3, '0.5', '0.3', '0.97', '1.03', '', ''),
  (4, '0.3', '0.2', '0.97', '1.03', '', ''),
  (5, '', '', '', '', '2.5', '3.0'),
  (6, '', '', '', '', '1.5', '1.5');

-- Euro 6 smoke opacity (item 8.2.2.2): 0.7 for a Euro 6 vehicle first registered in its class's
-- introduction window, and for every vehicle of the class registered after it; 1.5 before it.
INSERT INTO orxG.evaleuro6 (ID, KAT, REGFROM, REGUNTIL, OPACEURO6) VALUES
  (1, 'M2M3N2N3', '2012-12-31', '2013-12-31', '0.7'),
  (2, 'M1', '2014-09-01', '2015-09-01', '0.7'),
  (3, 'N1 1305', '2015-09-01', '2016-09-01', '0.7'),
  (4, 'N1', '2014-09-01', '2015-09-01', '0.7');
