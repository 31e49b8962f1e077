-- Debit notes (supplier side): header FATNDTes, rows FATNDRig, in data.mdb and, as
-- the working copy, in locdata.mdb (same columns, same order).
-- Built like the credit notes with a supplier in place of the customer, a price
-- list and a goods delivery date, and no agent. The euro totals carry no "l".

CREATE TABLE FATNDTes (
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
    ImponFATNDLire REAL,
    ImpostaFATNDLire REAL,
    TotFATNDLire REAL,
    ImponFATNDEURO REAL,
    ImpostaFATNDEURO REAL,
    TotFATNDEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_FATNDTes_idFornitore ON FATNDTes (idFornitore);
CREATE INDEX ix_FATNDTes_Numero ON FATNDTes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_FATNDTes_Numerazione ON FATNDTes (idEsercizio, NumInt);
-- The statistics read the period's documents in date order with their party
-- and six totals from this index alone, never from the wide header rows.
CREATE INDEX ix_FATNDTes_Statistica ON FATNDTes (DataReg, idFornitore, ImpostaFATNDLire, ImpostaFATNDEURO, ImponFATNDLire, ImponFATNDEURO, TotFATNDLire, TotFATNDEURO);

-- Rows: the columns of the credit-note rows.
CREATE TABLE FATNDRig (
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
