-- Purchase invoices: header FATACTes, rows FATACRig, in data.mdb and, as the
-- working copy, in locdata.mdb (same columns, same order).
-- Same layout as the debit notes; the euro totals carry no "l".

CREATE TABLE FATACTes (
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
    ImponFATACLire REAL,
    ImpostaFATACLire REAL,
    TotFATACLire REAL,
    ImponFATACEURO REAL,
    ImpostaFATACEURO REAL,
    TotFATACEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_FATACTes_idFornitore ON FATACTes (idFornitore);
CREATE INDEX ix_FATACTes_Numero ON FATACTes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_FATACTes_Numerazione ON FATACTes (idEsercizio, NumInt);
-- The statistics read the period's documents in date order with their party
-- and six totals from this index alone, never from the wide header rows.
CREATE INDEX ix_FATACTes_Statistica ON FATACTes (DataReg, idFornitore, ImpostaFATACLire, ImpostaFATACEURO, ImponFATACLire, ImponFATACEURO, TotFATACLire, TotFATACEURO);

CREATE TABLE FATACRig (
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
