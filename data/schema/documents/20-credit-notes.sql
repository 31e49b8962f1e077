-- Credit notes: header FATNCTes, rows FATNCRig, in data.mdb and, as the working
-- copy, in locdata.mdb (same columns, same order: whole tables are copied with
-- "INSERT ... SELECT *"). Dates are ISO text "yyyy-MM-dd".
-- No discount, price-list, delivery-date, transport or expense columns.

-- Header. Key DataReg + NumInt; Numero is the printed number (text).
-- MMDataReg + MMidCausaleDoc + MMNumInt name the linked warehouse movement
-- (MovMagaTes key); MMidCausaleDoc NULL or '' = none.
CREATE TABLE FATNCTes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero TEXT COLLATE UNOCASE,
    idCausaleDoc TEXT COLLATE UNOCASE,
    idEsercizio TEXT COLLATE UNOCASE,
    idCliente INTEGER,
    DSCli TEXT,
    Indirizzo TEXT,
    Localita TEXT,
    Stato TEXT COLLATE UNOCASE,
    PV TEXT COLLATE UNOCASE,
    CAP TEXT COLLATE UNOCASE,
    NoteDoc TEXT,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE,
    idAgente INTEGER,
    ImponFATNCLire REAL,
    ImpostaFATNCLire REAL,
    TotFATNCLire REAL,
    ImponFATNClEURO REAL,
    ImpostaFATNClEURO REAL,
    TotFATNClEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_FATNCTes_idCliente ON FATNCTes (idCliente);
CREATE INDEX ix_FATNCTes_Numero ON FATNCTes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_FATNCTes_Numerazione ON FATNCTes (idEsercizio, NumInt);
-- The statistics read the period's documents in date order with their party
-- and six totals from this index alone, never from the wide header rows.
CREATE INDEX ix_FATNCTes_Statistica ON FATNCTes (DataReg, idCliente, ImpostaFATNCLire, ImpostaFATNClEURO, ImponFATNCLire, ImponFATNClEURO, TotFATNCLire, TotFATNClEURO);
CREATE INDEX ix_FATNCTes_idAgente ON FATNCTes (idAgente);

-- Rows. Key DataReg + NumInt + Riga (1..n in data.mdb). TipoRiga "N", "A" or "M",
-- and notes composed from a sales invoice may also carry "D" and "S" rows.
CREATE TABLE FATNCRig (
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
