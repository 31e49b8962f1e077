-- Places used by the demo company, customers and suppliers (codes and names in capitals).

-- States.
INSERT INTO Stati (id, Descrizione) VALUES ('IT', 'ITALIA');

-- Provinces of Lombardy where the demo parties are.
INSERT INTO Provincie (idStato, id, Descrizione) VALUES ('IT', 'MB', 'MONZA E DELLA BRIANZA');
INSERT INTO Provincie (idStato, id, Descrizione) VALUES ('IT', 'MI', 'MILANO');
INSERT INTO Provincie (idStato, id, Descrizione) VALUES ('IT', 'BG', 'BERGAMO');
INSERT INTO Provincie (idStato, id, Descrizione) VALUES ('IT', 'BS', 'BRESCIA');
INSERT INTO Provincie (idStato, id, Descrizione) VALUES ('IT', 'CO', 'COMO');

-- Postal codes.
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'MB', '20900', 'MONZA');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'MB', '20831', 'SEREGNO');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'MB', '20851', 'LISSONE');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'MI', '20121', 'MILANO');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'MI', '20151', 'MILANO');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'MI', '20099', 'SESTO SAN GIOVANNI');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'BG', '24121', 'BERGAMO');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'BG', '24047', 'TREVIGLIO');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'BS', '25121', 'BRESCIA');
INSERT INTO CAP (idStato, idProvincia, CAP, Descrizione) VALUES ('IT', 'CO', '22100', 'COMO');
