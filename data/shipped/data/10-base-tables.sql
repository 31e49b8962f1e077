INSERT INTO Versione (Versione) VALUES ('2026-12-01');

-- No fiscal year: the first start of an installation adds the one that
-- includes its day.

-- Currencies: the base currency (lire) and the euro.
INSERT INTO Valute (Codice, "Desc", Cambio, Decimali) VALUES ('LIT', 'Lire Italiane', 1936.27, 0);
INSERT INTO Valute (Codice, "Desc", Cambio, Decimali) VALUES ('EURO', 'Euro', 1, 2);

-- VAT codes.
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('22', 'Aliquota Ordinaria 22%', 22);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('20', 'Aliquota Ordinaria 20%', 20);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('10', 'Aliquota Ridotta 10%', 10);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('5', 'Aliquota Ridotta 5%', 5);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('4', 'Aliquota Minima 4%', 4);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('E10', 'Esente Art. 10 D.P.R. 633/72', 0);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('E15', 'Escluso Art. 15 D.P.R. 633/72', 0);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('NI8', 'Non Imponibile Art. 8 D.P.R. 633/72', 0);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('NI41', 'Non Imponibile Art. 41 D.L. 331/93', 0);
INSERT INTO Iva (Codice, "Desc", Perc) VALUES ('FC', 'Fuori Campo I.V.A.', 0);

-- Units of measure.
INSERT INTO UM (Codice, "Desc") VALUES ('PZ', 'Pezzi');
INSERT INTO UM (Codice, "Desc") VALUES ('NR', 'Numero');
INSERT INTO UM (Codice, "Desc") VALUES ('KG', 'Chilogrammi');
INSERT INTO UM (Codice, "Desc") VALUES ('GR', 'Grammi');
INSERT INTO UM (Codice, "Desc") VALUES ('MT', 'Metri');
INSERT INTO UM (Codice, "Desc") VALUES ('MQ', 'Metri Quadrati');
INSERT INTO UM (Codice, "Desc") VALUES ('MC', 'Metri Cubi');
INSERT INTO UM (Codice, "Desc") VALUES ('LT', 'Litri');
INSERT INTO UM (Codice, "Desc") VALUES ('CF', 'Confezioni');
INSERT INTO UM (Codice, "Desc") VALUES ('CT', 'Cartoni');
INSERT INTO UM (Codice, "Desc") VALUES ('ORE', 'Ore');

-- The default depot.
INSERT INTO Depositi (Codice, "Desc", Indirizzo, Telefono, FAX, Contatto) VALUES ('DEP', 'Deposito Principale', NULL, NULL, NULL, NULL);

-- Payment types.
INSERT INTO TipoPag (Codice, "Desc") VALUES ('RD', 'Rimessa Diretta');
INSERT INTO TipoPag (Codice, "Desc") VALUES ('RB', 'Ricevuta Bancaria');
INSERT INTO TipoPag (Codice, "Desc") VALUES ('BB', 'Bonifico Bancario');
INSERT INTO TipoPag (Codice, "Desc") VALUES ('CO', 'Contanti');
INSERT INTO TipoPag (Codice, "Desc") VALUES ('AS', 'Assegno');
