-- Demo articles, bill of materials, materials, services, price lists and stock.
-- Prices in euro; the lire prices are the euro prices at 1936,27 lire per euro.

-- Articles (sale and purchase units, VAT codes and prices; depot DEP).
-- QE12M (id 10) is also a bill of materials.
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (1, 'CAV2.5', 'Cavo unipolare FS17 2,5 mmq blu', 'DEP', 871, 0.45, 426, 0.22, 'MT', 'MT', '22', '22', 500, 3000, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (2, 'INT10A', 'Interruttore unipolare 10A serie civile bianco', 'DEP', 8132, 4.2, 4066, 2.1, 'PZ', 'PZ', '22', '22', 50, 300, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (3, 'PRE16A', 'Presa bipasso 10/16A serie civile bianca', 'DEP', 11230, 5.8, 5615, 2.9, 'PZ', 'PZ', '22', '22', 50, 300, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (4, 'MAGT2P16', 'Interruttore magnetotermico 2P 16A 4,5kA', 'DEP', 35821, 18.5, 18975, 9.8, 'PZ', 'PZ', '22', '22', 20, 100, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (5, 'DIFF2P25', 'Interruttore differenziale 2P 25A 30mA', 'DEP', 81323, 42, 47439, 24.5, 'PZ', 'PZ', '22', '22', 10, 60, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (6, 'TRAP18', 'Trapano avvitatore a batteria 18V', 'DEP', 249779, 129, 151029, 78, 'PZ', 'PZ', '22', '22', 3, 15, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (7, 'LED10E27', 'Lampadina LED E27 10W luce calda', 'DEP', 7551, 3.9, 3098, 1.6, 'PZ', 'PZ', '22', '22', 100, 500, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (8, 'NASTRO19', 'Nastro isolante PVC 19mm x 25m nero', 'DEP', 2324, 1.2, 871, 0.45, 'PZ', 'PZ', '22', '22', 50, 200, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (9, 'TASS6', 'Tasselli in nylon 6mm (conf. 100 pz)', 'DEP', 12586, 6.5, 5422, 2.8, 'CF', 'CF', '22', '22', 20, 80, NULL);
INSERT INTO Articoli (id, Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, idUMVen, idUMAcq, idIvaVen, idIvaAcq, PuntoGiacenzaMinima, PuntoGiacenzaMax, Note) VALUES (10, 'QE12M', 'Quadro elettrico 12 moduli completo', 'DEP', 183946, 95, 106495, 55, 'PZ', 'PZ', '22', '22', 2, 10, 'Quadro premontato: centralino, magnetotermico e differenziale');

-- Bill of materials: the 12-module panel (article id 10).
INSERT INTO DistintaTes (idArticolo) VALUES (10);

-- Materials.
INSERT INTO Materiali (id, Codice, Descrizione, idUMVen, PrezzoVenEuro, idIvaVen, idUMAcq, PrezzoAcqEuro, idIvaAcq, idDeposito) VALUES (1, 'GUA20', 'Guaina corrugata flessibile 20mm', 'MT', 0.6, '22', 'MT', 0.25, '22', 'DEP');
INSERT INTO Materiali (id, Codice, Descrizione, idUMVen, PrezzoVenEuro, idIvaVen, idUMAcq, PrezzoAcqEuro, idIvaAcq, idDeposito) VALUES (2, 'SCA100', 'Scatola di derivazione 100x100 IP55', 'PZ', 2.4, '22', 'PZ', 1.1, '22', 'DEP');
INSERT INTO Materiali (id, Codice, Descrizione, idUMVen, PrezzoVenEuro, idIvaVen, idUMAcq, PrezzoAcqEuro, idIvaAcq, idDeposito) VALUES (3, 'MORS3', 'Morsetti a leva 3 poli (conf. 50 pz)', 'CF', 14, '22', 'CF', 7.5, '22', 'DEP');

-- Services (no depot: service rows carry none).
INSERT INTO Servizi (id, Codice, Descrizione, idUMVen, PrezzoVenEuro, idIvaVen, idDeposito) VALUES (1, 'INST', 'Manodopera installazione impianto elettrico', 'ORE', 32, '10', NULL);
INSERT INTO Servizi (id, Codice, Descrizione, idUMVen, PrezzoVenEuro, idIvaVen, idDeposito) VALUES (2, 'SOPR', 'Sopralluogo tecnico e preventivazione', 'NR', 50, '22', NULL);
INSERT INTO Servizi (id, Codice, Descrizione, idUMVen, PrezzoVenEuro, idIvaVen, idDeposito) VALUES (3, 'CERT', 'Dichiarazione di conformità impianto', 'NR', 80, '22', NULL);

-- Price lists.
INSERT INTO Listini (id, Codice, "Desc") VALUES (1, 'RIV', 'Listino Rivenditori');
INSERT INTO Listini (id, Codice, "Desc") VALUES (2, 'INST', 'Listino Installatori');

-- Price-list rows: Codice = Listini.id, TipoArt A/M/S, Articolo = the item's id.
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'A', 2, 3.6);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'A', 3, 4.9);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'A', 6, 110);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'A', 7, 3.2);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'A', 8, 0.95);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'A', 9, 5.4);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (1, 'M', 3, 12);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'A', 1, 0.4);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'A', 4, 16.9);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'A', 5, 38.5);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'A', 6, 115);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'A', 7, 3.5);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'M', 1, 0.55);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'M', 2, 2.1);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'S', 1, 30);
INSERT INTO ListiniRighe (Codice, TipoArt, Articolo, PrezzoEuro) VALUES (2, 'S', 3, 70);

-- Stock of the current fiscal year in the main depot, after the unloading of
-- invoice 1's movement; a few articles also at the shop counter (NEG).
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (1, 'A', 'DEP', '{{YEAR}}', 1500);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (2, 'A', 'DEP', '{{YEAR}}', 180);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (3, 'A', 'DEP', '{{YEAR}}', 150);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (4, 'A', 'DEP', '{{YEAR}}', 36);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (5, 'A', 'DEP', '{{YEAR}}', 23);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (6, 'A', 'DEP', '{{YEAR}}', 8);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (7, 'A', 'DEP', '{{YEAR}}', 250);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (8, 'A', 'DEP', '{{YEAR}}', 120);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (9, 'A', 'DEP', '{{YEAR}}', 40);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (10, 'A', 'DEP', '{{YEAR}}', 4);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (1, 'M', 'DEP', '{{YEAR}}', 800);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (2, 'M', 'DEP', '{{YEAR}}', 190);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (3, 'M', 'DEP', '{{YEAR}}', 30);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (7, 'A', 'NEG', '{{YEAR}}', 60);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (8, 'A', 'NEG', '{{YEAR}}', 30);
INSERT INTO Giacenze (idArticolo, TipoRiga, Deposito, idEsercizio, Quantita) VALUES (9, 'A', 'NEG', '{{YEAR}}', 12);
