-- A template of one pair of document tables: {{KIND}} stands for the key of
-- each kind of the kinds table that names this file as its schema.
-- Sales and accompanying invoices: header {{KIND}}Tes, rows {{KIND}}Rig.
-- The same two tables exist in data.mdb (the stored invoices) and in locdata.mdb
-- (the working copy: at most the one invoice shown or edited on the workstation).
-- Load, copy and save move whole tables with "INSERT ... SELECT *", so both copies
-- must keep exactly these columns in exactly this order.
-- Dates are ISO text: "yyyy-MM-dd". Amounts come in pairs: euro is entered and
-- computed, lire (...Lire / ...Lit) is the conversion of its euro twin.

-- Header. Key DataReg + NumInt (internal number from the numbering registry).
-- Numero is the printed number, free text, unique per fiscal year unless the user
-- accepts a duplicate.
-- MMDataReg + MMidCausaleDoc + MMNumInt name the linked warehouse movement
-- (MovMagaTes.DataReg, idCausaleDoc, NumInt); MMidCausaleDoc NULL or '' = none.
-- Expenses 1..4: description, lire and euro amount, VAT code (Iva.Codice) and the
-- weighted-VAT flag CalcPondN (1 = spread over the rows' VAT codes); SpeseLire and
-- SpeseEuro are their total with VAT.
CREATE TABLE {{KIND}}Tes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero TEXT COLLATE UNOCASE,
    idCausaleDoc TEXT COLLATE UNOCASE,
    idEsercizio TEXT COLLATE UNOCASE,
    CausaleTrasp TEXT,
    Colli TEXT,
    Aspetto TEXT,
    PesoKG TEXT,
    idVett1 INTEGER,
    NoteVett1 TEXT,
    idVett2 INTEGER,
    NoteVett2 TEXT,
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
    idListino INTEGER,
    DtCons TEXT,
    Porto TEXT,
    ACura TEXT,
    Zona TEXT COLLATE UNOCASE,
    idAgente INTEGER,
    PercSconto REAL,
    Impon{{KIND}}Lire REAL,
    Impon{{KIND}}lEURO REAL,
    Imposta{{KIND}}Lire REAL,
    Imposta{{KIND}}lEURO REAL,
    Tot{{KIND}}Lire REAL,
    Tot{{KIND}}lEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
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

-- Rows. Key DataReg + NumInt + Riga; Riga is 1..n in data.mdb (renumbered at save).
-- TipoRiga: "N" text row, "A" article, "D" bill of materials (an article id),
-- "M" material, "S" service; idArticolo is the id in the registry of that type
-- (0 on a text row). Sconto is the row discount in percent; TotScontiEuro the row
-- and document discount given on the row (no lire twin is computed for it).
-- DDTRig starts with these 21 columns in this order: delivery-note rows are copied
-- into invoice rows by position. Keep the two tables in step.
CREATE TABLE {{KIND}}Rig (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Riga INTEGER NOT NULL,
    Deposito TEXT COLLATE UNOCASE,
    TipoRiga TEXT COLLATE UNOCASE,
    idArticolo INTEGER,
    Descrizione TEXT,
    UM TEXT COLLATE UNOCASE,
    CdIva TEXT COLLATE UNOCASE,
    Quantita REAL,
    PUnitLit REAL,
    PUnitEuro REAL,
    Sconto REAL,
    TotScontiLit REAL,
    TotScontiEuro REAL,
    ValoreLit REAL,
    ValoreEuro REAL,
    ImpostaLit REAL,
    ImpostaEuro REAL,
    TotRigaLit REAL,
    TotRigaEuro REAL,
    PRIMARY KEY (DataReg, NumInt, Riga)
);
