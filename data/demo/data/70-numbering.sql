-- Numbering registry of the current fiscal year: the last number used by each
-- register, equal to the highest NumInt of the demo documents of each kind.

-- Registers without causal (idTipo "*", code = the document kind) and the
-- movement register of the warehouse causal VEN (idTipo "M").
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('*', 'FATVE', '{{YEAR}}', 'Fatture di Vendita/Accompagnatorie', 2, 'FATVETes');
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('*', 'DDT', '{{YEAR}}', 'Documenti di Trasporto', 3, 'DDTTes');
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('*', 'ORDVE', '{{YEAR}}', 'Ordini Clienti', 2, 'ORDVETes');
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('*', 'PREV', '{{YEAR}}', 'Preventivi', 2, 'PREVTes');
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('*', 'RESO', '{{YEAR}}', 'Bolle di Reso', 2, 'RESOTes');
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('*', 'ORDAC', '{{YEAR}}', 'Ordini Fornitori', 1, 'ORDACTes');
INSERT INTO Numeratori (idTipo, idCodice, idEsercizio, "Desc", Progressivo, TabellaContr) VALUES ('M', 'VEN', '{{YEAR}}', 'Movimenti di Magazzino', 1, 'MovMagaTes');
