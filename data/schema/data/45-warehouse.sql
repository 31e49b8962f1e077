-- Warehouse: causals, movements, bills of materials and stock.

-- Warehouse causals. Segno is "+" (goods in) or "-" (goods out); Tipo is "T" when the
-- causal moves every stock row type ("A", "M" and "D"), otherwise the one row type
-- letter it moves. A movement's rows carry positive quantities: the direction comes
-- from the causal's Segno.
CREATE TABLE CauMag (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE,
    Segno TEXT,
    Tipo TEXT
);

-- Movement headers, key DataReg + idCausaleDoc (CauMag.Codice) + NumInt (number from
-- the movement numbering of the causal). A document header points at its movement
-- with MMDataReg, MMidCausaleDoc, MMNumInt. TotMovLire / TotMovEuro: sums of the
-- discounted taxable values of the document rows moved.
CREATE TABLE MovMagaTes (
    DataReg TEXT NOT NULL,
    idCausaleDoc TEXT NOT NULL COLLATE UNOCASE,
    NumInt INTEGER NOT NULL,
    idEsercizio TEXT COLLATE UNOCASE,
    Numero INTEGER,
    NoteDoc TEXT,
    TotMovLire REAL,
    TotMovEuro REAL,
    PRIMARY KEY (DataReg, idCausaleDoc, NumInt)
);
-- A causal's new movement number is one past its highest of the fiscal year.
CREATE INDEX ix_MovMagaTes_Numerazione ON MovMagaTes (idEsercizio, idCausaleDoc, NumInt);

-- Movement rows, key the header's key + Riga (1..k over the rows moved).
-- TipoRiga and idArticolo as on the document rows ("A"/"D" Articoli.id,
-- "M" Materiali.id, ...). TotRigaLit / TotRigaEuro: gross value, unit price times
-- quantity (whole lire, euro to 2 decimals).
CREATE TABLE MovMagaRig (
    DataReg TEXT NOT NULL,
    idCausaleDoc TEXT NOT NULL COLLATE UNOCASE,
    NumInt INTEGER NOT NULL,
    Riga INTEGER NOT NULL,
    Deposito TEXT COLLATE UNOCASE,
    TipoRiga TEXT COLLATE UNOCASE,
    idArticolo INTEGER,
    UM TEXT COLLATE UNOCASE,
    Quantita REAL,
    PUnitLit REAL,
    PUnitEuro REAL,
    TotRigaLit REAL,
    TotRigaEuro REAL,
    PRIMARY KEY (DataReg, idCausaleDoc, NumInt, Riga)
);
CREATE INDEX ix_MovMagaRig_idArticolo ON MovMagaRig (idArticolo);

-- Bills of materials: an article that has a row here is offered as a bill of
-- materials (row type "D"); its code, description and prices are the article's.
CREATE TABLE DistintaTes (
    idArticolo INTEGER NOT NULL PRIMARY KEY
);

-- Stock kept by the base module: the quantity on hand of one item (idArticolo in the
-- registry of its row type: "A" Articoli, "M" Materiali) in one depot
-- (Depositi.Codice) for one fiscal year (Esercizio.Codice). Booking a movement adds
-- or subtracts its row quantities by the sign given.
CREATE TABLE Giacenze (
    idArticolo INTEGER NOT NULL,
    TipoRiga TEXT NOT NULL COLLATE UNOCASE,
    Deposito TEXT NOT NULL COLLATE UNOCASE,
    idEsercizio TEXT NOT NULL COLLATE UNOCASE,
    Quantita REAL NOT NULL,
    PRIMARY KEY (idArticolo, TipoRiga, Deposito, idEsercizio)
);
