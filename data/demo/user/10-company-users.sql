-- Demo company and users. The company row and ADMIN come with every installation;
-- the currency columns of the company row stay as installed.

-- The demo company: an electrical and hardware wholesaler in Monza.
UPDATE Azienda SET Denominazione = 'Ferramenta Elettrica Brianza S.r.l.', Indirizzo = 'Via Borgazzi 48', Localita = 'MONZA', Stato = 'IT', Pv = 'MB', CAP = '20900', PIVA = '02468135790', CodFisc = '02468135790', Telefono1 = '039 2301456', Telefono2 = '039 2301457', FAX = '039 2301458', LuogoCCIAA = 'MONZA E BRIANZA', NumCCIAA = 'MB-1873402', Path = '', PathImg = '0' WHERE id = 1;

-- Users: both start in the current fiscal year with an empty password (NULL).
-- MARIO is an ordinary user (any Tipo other than "A").
UPDATE Password SET esercizio = '{{YEAR}}' WHERE Codice = 'ADMIN';
INSERT INTO Password (Codice, Password, esercizio, Tipo) VALUES ('MARIO', NULL, '{{YEAR}}', 'U');
