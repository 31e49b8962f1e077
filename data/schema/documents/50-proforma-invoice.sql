-- A template of one pair of document tables: {{KIND}} stands for the key of
-- each kind of the kinds table that names this file as its schema.
-- Pro-forma invoices: header {{KIND}}Tes, rows {{KIND}}Rig, in data.mdb and, as the
-- working copy, in locdata.mdb (same columns, same order).
-- No warehouse movement, transport, expenses, discounts or delivery date.

CREATE TABLE {{KIND}}Tes (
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
    Impon{{KIND}}Lire REAL,
    Imposta{{KIND}}Lire REAL,
    Tot{{KIND}}Lire REAL,
    Impon{{KIND}}lEURO REAL,
    Imposta{{KIND}}lEURO REAL,
    Tot{{KIND}}lEURO REAL,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_{{KIND}}Tes_idCliente ON {{KIND}}Tes (idCliente);
CREATE INDEX ix_{{KIND}}Tes_Numero ON {{KIND}}Tes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_{{KIND}}Tes_Numerazione ON {{KIND}}Tes (idEsercizio, NumInt);

-- Rows: TipoRiga "N", "A" or "M".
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
