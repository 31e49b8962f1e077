-- Demo code tables: an old fiscal year, depots, zones, sectors, banks, causals,
-- payment methods and categories. VAT codes, units and payment types come
-- with every installation.

-- The current fiscal year (an installation's first start adds its own), and a
-- closed one kept for the archive.
INSERT INTO Esercizio (Codice, DTIn, DTFi) VALUES ('{{YEAR}}', '{{YEAR}}-01-01', '{{YEAR}}-12-31');
INSERT INTO Esercizio (Codice, DTIn, DTFi) VALUES ('2001', '2001-01-01', '2001-12-31');

-- A second depot besides the default DEP: the shop counter.
INSERT INTO Depositi (Codice, "Desc", Indirizzo, Telefono, FAX, Contatto) VALUES ('NEG', 'Punto Vendita Monza', 'Via Borgazzi 48 - MONZA', '039 2301460', NULL, 'Sig. Galli');
UPDATE Depositi SET Indirizzo = 'Via dell''Industria 7 - MONZA', Telefono = '039 2301459', Contatto = 'Sig. Fumagalli' WHERE Codice = 'DEP';

-- Sales zones (Clienti.idZona, the zone of a sales document).
INSERT INTO Zone (Codice, "Desc") VALUES ('MB', 'Monza e Brianza');
INSERT INTO Zone (Codice, "Desc") VALUES ('MI', 'Milano e Hinterland');
INSERT INTO Zone (Codice, "Desc") VALUES ('BG', 'Bergamo e Bassa Bergamasca');

-- Product sectors.
INSERT INTO SettMerc (Codice, "Desc") VALUES ('ELE', 'Materiale Elettrico');
INSERT INTO SettMerc (Codice, "Desc") VALUES ('FER', 'Ferramenta');
INSERT INTO SettMerc (Codice, "Desc") VALUES ('UTE', 'Utensileria');
INSERT INTO SettMerc (Codice, "Desc") VALUES ('ILL', 'Illuminazione');

-- Lines of business.
INSERT INTO attivita (Codice, "Desc") VALUES ('INST', 'Installatori Elettrici');
INSERT INTO attivita (Codice, "Desc") VALUES ('EDIL', 'Imprese Edili');
INSERT INTO attivita (Codice, "Desc") VALUES ('RIV', 'Rivenditori');
INSERT INTO attivita (Codice, "Desc") VALUES ('PRIV', 'Privati');

-- The company's banks.
INSERT INTO banche (Codice, "Desc", ABI, CAB, CIN, Conto, IBAN, Agenzia, Localita) VALUES ('BPM', 'Banco BPM - Filiale di Monza', '05034', '20400', 'X', '000000012345', 'IT79X0503420400000000012345', 'Monza Centro', 'MONZA');
INSERT INTO banche (Codice, "Desc", ABI, CAB, CIN, Conto, IBAN, Agenzia, Localita) VALUES ('ISP', 'Intesa Sanpaolo - Filiale di Milano', '03069', '01600', 'K', '100000004321', 'IT28K0306901600100000004321', 'Milano Cordusio', 'MILANO');

-- Document causals (idCausaleDoc of the document headers).
INSERT INTO CausaliDoc (Codice, "Desc") VALUES ('VEN', 'Vendita');
INSERT INTO CausaliDoc (Codice, "Desc") VALUES ('RES', 'Reso da Cliente');
INSERT INTO CausaliDoc (Codice, "Desc") VALUES ('ACQ', 'Acquisto');
INSERT INTO CausaliDoc (Codice, "Desc") VALUES ('ORD', 'Ordine');
INSERT INTO CausaliDoc (Codice, "Desc") VALUES ('PRE', 'Preventivo');
INSERT INTO CausaliDoc (Codice, "Desc") VALUES ('CV', 'Conto Visione');

-- Invoicing and payments causals (registers of types "F" and "P").
INSERT INTO CauFat (Codice, "Desc") VALUES ('FV', 'Fatturazione Vendite');
INSERT INTO CauFat (Codice, "Desc") VALUES ('FA', 'Fatturazione Acquisti');
INSERT INTO CauPag (Codice, "Desc") VALUES ('INC', 'Incasso da Cliente');
INSERT INTO CauPag (Codice, "Desc") VALUES ('PAG', 'Pagamento a Fornitore');

-- Warehouse causals. Segno "-" unloads, "+" loads; Tipo "T" moves article,
-- material and bill-of-materials rows, a single letter only rows of that type.
-- VEN is the causal of sales (invoices, delivery notes); CAR of purchases; RES of
-- customer returns (credit notes); SCA unloads articles only.
INSERT INTO CauMag (Codice, "Desc", Segno, Tipo) VALUES ('VEN', 'Vendita - Scarico Merce', '-', 'T');
INSERT INTO CauMag (Codice, "Desc", Segno, Tipo) VALUES ('CAR', 'Carico da Acquisto', '+', 'T');
INSERT INTO CauMag (Codice, "Desc", Segno, Tipo) VALUES ('RES', 'Reso da Cliente - Carico', '+', 'T');
INSERT INTO CauMag (Codice, "Desc", Segno, Tipo) VALUES ('SCA', 'Scarico Solo Articoli', '-', 'A');

-- Payment methods: number of instalments, end-of-month flag and the days of each
-- instalment's due date (unused days left empty).
INSERT INTO ModPag (Codice, "Desc", Rate, FineMese, Scad1, Scad2, Scad3, Scad4, Scad5, Scad6, Scad7, Scad8, Scad9, Scad10, Scad11, Scad12) VALUES ('VISTA', 'Rimessa Diretta a Vista', 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO ModPag (Codice, "Desc", Rate, FineMese, Scad1, Scad2, Scad3, Scad4, Scad5, Scad6, Scad7, Scad8, Scad9, Scad10, Scad11, Scad12) VALUES ('30DF', '30 gg Data Fattura', 1, 0, 30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO ModPag (Codice, "Desc", Rate, FineMese, Scad1, Scad2, Scad3, Scad4, Scad5, Scad6, Scad7, Scad8, Scad9, Scad10, Scad11, Scad12) VALUES ('369FM', '30/60/90 gg Fine Mese', 3, 1, 30, 60, 90, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO ModPag (Codice, "Desc", Rate, FineMese, Scad1, Scad2, Scad3, Scad4, Scad5, Scad6, Scad7, Scad8, Scad9, Scad10, Scad11, Scad12) VALUES ('60FM', '60 gg Fine Mese', 1, 1, 60, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Categories of customers, articles, suppliers, agents, materials and services.
INSERT INTO catcli (Codice, "Desc") VALUES ('INST', 'Installatori');
INSERT INTO catcli (Codice, "Desc") VALUES ('IMPR', 'Imprese');
INSERT INTO catcli (Codice, "Desc") VALUES ('PRIV', 'Privati');
INSERT INTO catart (Codice, "Desc") VALUES ('ELE', 'Materiale Elettrico');
INSERT INTO catart (Codice, "Desc") VALUES ('UTE', 'Utensili');
INSERT INTO catart (Codice, "Desc") VALUES ('ILL', 'Illuminazione');
INSERT INTO catfor (Codice, "Desc") VALUES ('DIST', 'Distributori');
INSERT INTO catfor (Codice, "Desc") VALUES ('PROD', 'Produttori');
INSERT INTO catage (Codice, "Desc") VALUES ('MONO', 'Monomandatario');
INSERT INTO catage (Codice, "Desc") VALUES ('PLUR', 'Plurimandatario');
INSERT INTO catmat (Codice, "Desc") VALUES ('CAN', 'Canalizzazioni');
INSERT INTO catmat (Codice, "Desc") VALUES ('CON', 'Connessioni');
INSERT INTO catser (Codice, "Desc") VALUES ('MAN', 'Manodopera');
INSERT INTO catser (Codice, "Desc") VALUES ('TEC', 'Servizi Tecnici');
