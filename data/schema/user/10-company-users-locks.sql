-- Company record, users and lock registry of the shared user database.

-- The one company record (id = 1). The four currency columns are read at start-up
-- and must all hold a value: a missing one stops the program.
CREATE TABLE Azienda (
    id INTEGER NOT NULL PRIMARY KEY,
    Denominazione TEXT,
    Indirizzo TEXT,
    Localita TEXT,
    Stato TEXT COLLATE UNOCASE,
    Pv TEXT COLLATE UNOCASE,
    CAP TEXT COLLATE UNOCASE,
    PIVA TEXT,
    CodFisc TEXT,
    Telefono1 TEXT,
    Telefono2 TEXT,
    FAX TEXT,
    LuogoCCIAA TEXT,
    NumCCIAA TEXT,
    Path TEXT,
    ValutaBase TEXT COLLATE UNOCASE,
    DecimaliBase INTEGER,
    CambioEuro REAL,
    DecimaliEuro INTEGER,
    PathImg TEXT
);

-- Users. Password holds a salted password hash (never the clear text); NULL means
-- an empty password. esercizio is the user's last fiscal year (Esercizio.Codice).
-- Tipo "A" marks an administrator; it is compared exactly, so a lower-case "a" is
-- an ordinary user (no case-insensitive collation on purpose).
CREATE TABLE Password (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    Password TEXT,
    esercizio TEXT COLLATE UNOCASE,
    Tipo TEXT
);

-- Lock registry: one row per logged-in session (Modulo "AMBRIVO V", no table) and one
-- per record or document held for editing.
-- Ore: when the row was written, "yyyy-MM-dd HH:mm:ss".
-- Tabella .. TipoChiave3 identify the locked record: the table, the database that
-- holds it as a logical name ("data" or "user", not a path, since every workstation
-- reaches the shared folder by its own path), up to three key values with their
-- column names and key types (0 number, 1 text, 2 date). ":_:" marks an unused slot.
CREATE TABLE Accessi (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    User TEXT COLLATE UNOCASE,
    Postazione TEXT COLLATE UNOCASE,
    Modulo TEXT COLLATE UNOCASE,
    DescFrm TEXT,
    Ore TEXT,
    Tabella TEXT COLLATE UNOCASE,
    Archivio TEXT COLLATE UNOCASE,
    ValChiave1 TEXT COLLATE UNOCASE,
    ValChiave2 TEXT COLLATE UNOCASE,
    ValChiave3 TEXT COLLATE UNOCASE,
    CampoChiave1 TEXT COLLATE UNOCASE,
    CampoChiave2 TEXT COLLATE UNOCASE,
    CampoChiave3 TEXT COLLATE UNOCASE,
    TipoChiave1 INTEGER,
    TipoChiave2 INTEGER,
    TipoChiave3 INTEGER
);
CREATE INDEX ix_Accessi_User_Postazione ON Accessi (User, Postazione);
CREATE INDEX ix_Accessi_Tabella_ValChiave1 ON Accessi (Tabella, ValChiave1);

-- Edition of this database: one row, the edition date ("yyyy-MM-dd") in the first column.
CREATE TABLE Versione (
    Versione TEXT NOT NULL PRIMARY KEY
);
