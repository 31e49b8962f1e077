-- A template of one pair of document tables: {{KIND}} stands for the key of
-- each kind of the kinds table that names this file as its schema.
-- Credit notes: header {{KIND}}Tes, rows {{KIND}}Rig, in data.mdb and, as the working
-- copy, in locdata.mdb (same columns, same order: whole tables are copied with
-- "INSERT ... SELECT *"). Dates are ISO text "yyyy-MM-dd".
-- No discount, price-list, delivery-date, transport or expense columns.

-- Header. Key DataReg + NumInt; Numero is the printed number (text).
-- MMDataReg + MMidCausaleDoc + MMNumInt name the linked warehouse movement
-- (MovMagaTes key); MMidCausaleDoc NULL or '' = none.
CREATE TABLE {{KIND}}Tes (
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
    Impon{{KIND}}Lire REAL,
    Imposta{{KIND}}Lire REAL,
    Tot{{KIND}}Lire REAL,
    Impon{{KIND}}lEURO REAL,
    Imposta{{KIND}}lEURO REAL,
    Tot{{KIND}}lEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_{{KIND}}Tes_idCliente ON {{KIND}}Tes (idCliente);
CREATE INDEX ix_{{KIND}}Tes_Numero ON {{KIND}}Tes (Numero);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_{{KIND}}Tes_Numerazione ON {{KIND}}Tes (idEsercizio, NumInt);
-- The statistics read the period's documents in date order with their party
-- and six totals from this index alone, never from the wide header rows.
CREATE INDEX ix_{{KIND}}Tes_Statistica ON {{KIND}}Tes (DataReg, idCliente, Imposta{{KIND}}Lire, Imposta{{KIND}}lEURO, Impon{{KIND}}Lire, Impon{{KIND}}lEURO, Tot{{KIND}}Lire, Tot{{KIND}}lEURO);
CREATE INDEX ix_{{KIND}}Tes_idAgente ON {{KIND}}Tes (idAgente);

-- Rows. Key DataReg + NumInt + Riga (1..n in data.mdb). TipoRiga "N", "A" or "M",
-- and notes composed from a sales invoice may also carry "D" and "S" rows.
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
