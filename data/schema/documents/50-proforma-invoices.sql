-- Pro-forma invoices: header FATPROTes, rows FATPRORig, in data.mdb and, as the
-- working copy, in locdata.mdb (same columns, same order).
-- No warehouse movement, transport, expenses, discounts or delivery date.

CREATE TABLE FATPROTes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero TEXT COLLATE UNOCASE,
    idEsercizio TEXT COLLATE UNOCASE,
    idCausaleDoc TEXT COLLATE UNOCASE,
    idCliente INTEGER,
    DSCli TEXT,
    Indirizzo TEXT,
    Localita TEXT,
    Stato TEXT COLLATE UNOCASE,
    PV TEXT COLLATE UNOCASE,
    CAP TEXT COLLATE UNOCASE,
    idListino INTEGER,
    idAgente INTEGER,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE,
    NoteDoc TEXT,
    ImponFATPROLire REAL,
    ImpostaFATPROLire REAL,
    TotFATPROLire REAL,
    ImponFATPROlEURO REAL,
    ImpostaFATPROlEURO REAL,
    TotFATPROlEURO REAL,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_FATPROTes_idCliente ON FATPROTes (idCliente);
CREATE INDEX ix_FATPROTes_Numero ON FATPROTes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_FATPROTes_Numerazione ON FATPROTes (idEsercizio, NumInt);

-- Rows: TipoRiga "N", "A" or "M".
CREATE TABLE FATPRORig (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Riga INTEGER NOT NULL,
    TipoRiga TEXT COLLATE UNOCASE,
    idArticolo INTEGER,
    Descrizione TEXT,
    UM TEXT COLLATE UNOCASE,
    Quantita REAL,
    PUnitLit REAL,
    PunitEURO REAL,
    CdIVA TEXT COLLATE UNOCASE,
    Deposito TEXT COLLATE UNOCASE,
    ValoreLit REAL,
    ValoreEURO REAL,
    ImpostaLit REAL,
    ImpostaEURO REAL,
    TotRigaLit REAL,
    TotRigaEURO REAL,
    PRIMARY KEY (DataReg, NumInt, Riga)
);
