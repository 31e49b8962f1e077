-- A template of one pair of document tables: {{KIND}} stands for the key of
-- each kind of the kinds table that names this file as its schema.
-- A supplier's documents, purchase invoices and debit notes: header
-- {{KIND}}Tes, rows {{KIND}}Rig, in data.mdb and, as the working copy, in
-- locdata.mdb (same columns, same order).
-- Built like the credit notes with a supplier in place of the customer, a price
-- list and a goods delivery date, and no agent. The euro totals carry no "l".

CREATE TABLE {{KIND}}Tes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero TEXT COLLATE UNOCASE,
    idCausaleDoc TEXT COLLATE UNOCASE,
    idEsercizio TEXT COLLATE UNOCASE,
    idFornitore INTEGER,
    DSFor TEXT,
    Indirizzo TEXT,
    Localita TEXT,
    Stato TEXT COLLATE UNOCASE,
    PV TEXT COLLATE UNOCASE,
    CAP TEXT COLLATE UNOCASE,
    NoteDoc TEXT,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE,
    idListino INTEGER,
    DtCons TEXT,
    Impon{{KIND}}Lire REAL,
    Imposta{{KIND}}Lire REAL,
    Tot{{KIND}}Lire REAL,
    Impon{{KIND}}EURO REAL,
    Imposta{{KIND}}EURO REAL,
    Tot{{KIND}}EURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_{{KIND}}Tes_idFornitore ON {{KIND}}Tes (idFornitore);
CREATE INDEX ix_{{KIND}}Tes_Numero ON {{KIND}}Tes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_{{KIND}}Tes_Numerazione ON {{KIND}}Tes (idEsercizio, NumInt);
-- The statistics read the period's documents in date order with their party
-- and six totals from this index alone, never from the wide header rows.
CREATE INDEX ix_{{KIND}}Tes_Statistica ON {{KIND}}Tes (DataReg, idFornitore, Imposta{{KIND}}Lire, Imposta{{KIND}}EURO, Impon{{KIND}}Lire, Impon{{KIND}}EURO, Tot{{KIND}}Lire, Tot{{KIND}}EURO);

-- Rows: the columns of the credit-note rows.
CREATE TABLE {{KIND}}Rig (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Riga INTEGER NOT NULL,
    TipoRiga TEXT COLLATE UNOCASE,
    idArticolo INTEGER,
    Descrizione TEXT,
    UM TEXT COLLATE UNOCASE,
    Quantita REAL,
    PUnitLit REAL,
    PUnitEuro REAL,
    CdIVA TEXT COLLATE UNOCASE,
    Deposito TEXT COLLATE UNOCASE,
    ValoreLit REAL,
    ValoreEuro REAL,
    ImpostaLit REAL,
    ImpostaEuro REAL,
    TotRigaLit REAL,
    TotRigaEuro REAL,
    PRIMARY KEY (DataReg, NumInt, Riga)
);
