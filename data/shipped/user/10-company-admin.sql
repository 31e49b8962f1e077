-- Company record: base currency lire (0 decimals), euro rate 1936,27, euro with
-- 2 decimals; no logo ("0").
INSERT INTO Azienda (id, Denominazione, Indirizzo, Localita, Stato, Pv, CAP, PIVA, CodFisc, Telefono1, Telefono2, FAX, LuogoCCIAA, NumCCIAA, Path, ValutaBase, DecimaliBase, CambioEuro, DecimaliEuro, PathImg) VALUES (1, 'Nuova Azienda', '', '', '', '', '', '', '', '', '', '', '', '', '', 'LIT', 0, 1936.27, 2, '0');

-- The administrator, with an empty password and no fiscal year chosen yet.
INSERT INTO Password (Codice, Password, esercizio, Tipo) VALUES ('ADMIN', NULL, NULL, 'A');

INSERT INTO Versione (Versione) VALUES ('2026-12-01');
