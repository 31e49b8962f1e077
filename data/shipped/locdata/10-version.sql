INSERT INTO Versione (Versione) VALUES ('2026-12-01');
