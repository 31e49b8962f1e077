-- Fiscal years, payment methods, numbering registry and edition of the shared data database.

-- Fiscal years. Codice is the value kept as the current year, in Password.esercizio
-- and in the documents' idEsercizio. DTIn and DTFi are the first and last day.
CREATE TABLE Esercizio (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    DTIn TEXT,
    DTFi TEXT
);

-- Payment methods: number of instalments, end-of-month flag (0/1) and the days of
-- each instalment's due date.
CREATE TABLE ModPag (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE,
    Rate INTEGER,
    FineMese INTEGER,
    Scad1 INTEGER,
    Scad2 INTEGER,
    Scad3 INTEGER,
    Scad4 INTEGER,
    Scad5 INTEGER,
    Scad6 INTEGER,
    Scad7 INTEGER,
    Scad8 INTEGER,
    Scad9 INTEGER,
    Scad10 INTEGER,
    Scad11 INTEGER,
    Scad12 INTEGER
);

-- Numbering registry: the last number used by each register in each fiscal year.
-- idTipo: "M" warehouse causal (CauMag), "F" invoicing causal (CauFat),
-- "P" payments causal (CauPag), "*" a register without causal, whose idCodice is
-- the register's own code (the document kind, e.g. "FATVE").
-- TabellaContr: the documents table whose NumInt values the register hands out.
-- Rows are created by the numbering itself the first time a register is used.
CREATE TABLE Numeratori (
    idTipo TEXT NOT NULL COLLATE UNOCASE,
    idCodice TEXT NOT NULL COLLATE UNOCASE,
    idEsercizio TEXT NOT NULL COLLATE UNOCASE,
    "Desc" TEXT,
    Progressivo INTEGER,
    TabellaContr TEXT,
    PRIMARY KEY (idTipo, idCodice, idEsercizio)
);

-- Edition of this database: one row, the edition date ("yyyy-MM-dd") in the first column.
CREATE TABLE Versione (
    Versione TEXT NOT NULL PRIMARY KEY
);
