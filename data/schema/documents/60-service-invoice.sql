-- A template of one pair of document tables: {{KIND}} stands for the key of
-- each kind of the kinds table that names this file as its schema.
-- Service invoices: header {{KIND}}Tes, rows {{KIND}}Rig, in data.mdb and, as the working
-- copy, in locdata.mdb (same columns, same order).
-- Document and row discounts and four expenses as on the sales invoice; no
-- warehouse movement, transport or delivery date.

-- Expenses 1..4: description, lire and euro amount, VAT code (Iva.Codice) and the
-- weighted-VAT flag CalcPondN (1 = spread over the rows' VAT codes).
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
    PercSconto REAL,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE,
    NoteDoc TEXT,
    DSSpesa1 TEXT,
    DSSpesa2 TEXT,
    DSSpesa3 TEXT,
    DSSpesa4 TEXT,
    IMPSpesa1 REAL,
    IMPSpesa2 REAL,
    IMPSpesa3 REAL,
    IMPSpesa4 REAL,
    EURSpesa1 REAL,
    EURSpesa2 REAL,
    EURSpesa3 REAL,
    EURSpesa4 REAL,
    IVASpesa1 TEXT COLLATE UNOCASE,
    IVASpesa2 TEXT COLLATE UNOCASE,
    IVASpesa3 TEXT COLLATE UNOCASE,
    IVASpesa4 TEXT COLLATE UNOCASE,
    CalcPond1 INTEGER,
    CalcPond2 INTEGER,
    CalcPond3 INTEGER,
    CalcPond4 INTEGER,
    SpeseLire REAL,
    SpeseEuro REAL,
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
-- The statistics read the period's documents in date order with their party
-- and six totals from this index alone, never from the wide header rows.
CREATE INDEX ix_{{KIND}}Tes_Statistica ON {{KIND}}Tes (DataReg, idCliente, Imposta{{KIND}}Lire, Imposta{{KIND}}lEURO, Impon{{KIND}}Lire, Impon{{KIND}}lEURO, Tot{{KIND}}Lire, Tot{{KIND}}lEURO);
CREATE INDEX ix_{{KIND}}Tes_idAgente ON {{KIND}}Tes (idAgente);

-- Rows: TipoRiga "N" (free text) or "S" (idArticolo = Servizi.id). TotScontiEuro is
-- the row discount plus the document-discount share. Deposito is shown only.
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
    Sconto REAL,
    CdIVA TEXT COLLATE UNOCASE,
    ValoreLit REAL,
    ValoreEURO REAL,
    ImpostaLit REAL,
    ImpostaEURO REAL,
    TotRigaLit REAL,
    TotRigaEURO REAL,
    TotScontiEuro REAL,
    Deposito TEXT COLLATE UNOCASE,
    PRIMARY KEY (DataReg, NumInt, Riga)
);
