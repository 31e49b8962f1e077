-- Documents kept by the warehouse and payments modules and read or written by the
-- document wizard: delivery notes (DDT), customer orders (ORDVE), quotes (PREV),
-- customer return notes (RESO) and supplier orders (ORDAC). They live in data.mdb
-- only: the wizard writes them directly and no editor of the invoicing module keeps
-- a working copy of them.
-- Every header is keyed by DataReg + NumInt; Numero, the printed number, is a whole
-- number here (equal to NumInt on a document composed by the wizard). Every rows
-- table is keyed by DataReg + NumInt + Riga, Riga 1..n. Dates are ISO text
-- "yyyy-MM-dd". The euro totals of the customer kinds are ...lEURO, those of the
-- supplier order ...EURO. MMDataReg + MMidCausaleDoc + MMNumInt name a linked
-- warehouse movement (MovMagaTes key) where the kind can have one.

-- Delivery notes.
CREATE TABLE DDTTes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero INTEGER,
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
    idListino INTEGER,
    idAgente INTEGER,
    PercSconto REAL,
    CausaleTrasp TEXT,
    Colli TEXT,
    Aspetto TEXT,
    PesoKG TEXT,
    idVett1 INTEGER,
    idVett2 INTEGER,
    NoteVett1 TEXT,
    NoteVett2 TEXT,
    DtCons TEXT,
    Porto TEXT,
    ACura TEXT,
    Zona TEXT COLLATE UNOCASE,
    ImponDDTLire REAL,
    ImponDDTlEURO REAL,
    ImpostaDDTLire REAL,
    ImpostaDDTlEURO REAL,
    TotDDTLire REAL,
    TotDDTlEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_DDTTes_idCliente ON DDTTes (idCliente);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_DDTTes_Numerazione ON DDTTes (idEsercizio, NumInt);

-- Delivery-note rows: exactly the columns of the sales invoice rows (FATVERig), in
-- the same order, because the invoice editor copies a note row into an invoice row
-- by position. Keep the two tables in step.
CREATE TABLE DDTRig (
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

-- Customer orders.
CREATE TABLE ORDVETes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero INTEGER,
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
    idListino INTEGER,
    idAgente INTEGER,
    PercSconto REAL,
    ImponORDVELire REAL,
    ImponORDVElEURO REAL,
    ImpostaORDVELire REAL,
    ImpostaORDVElEURO REAL,
    TotORDVELire REAL,
    TotORDVElEURO REAL,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_ORDVETes_idCliente ON ORDVETes (idCliente);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_ORDVETes_Numerazione ON ORDVETes (idEsercizio, NumInt);

CREATE TABLE ORDVERig (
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

-- Quotes.
CREATE TABLE PREVTes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero INTEGER,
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
    idListino INTEGER,
    PercSconto REAL,
    ImponPREVLire REAL,
    ImponPREVlEURO REAL,
    ImpostaPREVLire REAL,
    ImpostaPREVlEURO REAL,
    TotPREVLire REAL,
    TotPREVlEURO REAL,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_PREVTes_idCliente ON PREVTes (idCliente);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_PREVTes_Numerazione ON PREVTes (idEsercizio, NumInt);

CREATE TABLE PREVRig (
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

-- Customer return notes: the customer, the delivery date and the two grand totals,
-- rows without VAT code, discounts, taxable amount or VAT.
CREATE TABLE RESOTes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero INTEGER,
    idCausaleDoc TEXT COLLATE UNOCASE,
    idEsercizio TEXT COLLATE UNOCASE,
    idCliente INTEGER,
    NoteDoc TEXT,
    DtCons TEXT,
    TotRESOLire REAL,
    TotRESOlEURO REAL,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_RESOTes_idCliente ON RESOTes (idCliente);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_RESOTes_Numerazione ON RESOTes (idEsercizio, NumInt);

CREATE TABLE RESORig (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Riga INTEGER NOT NULL,
    Deposito TEXT COLLATE UNOCASE,
    TipoRiga TEXT COLLATE UNOCASE,
    idArticolo INTEGER,
    Descrizione TEXT,
    UM TEXT COLLATE UNOCASE,
    Quantita REAL,
    PUnitLit REAL,
    PUnitEuro REAL,
    TotRigaLit REAL,
    TotRigaEuro REAL,
    PRIMARY KEY (DataReg, NumInt, Riga)
);

-- Supplier orders: the supplier (Fornitori.id) and its first address; rows without
-- discount columns.
CREATE TABLE ORDACTes (
    DataReg TEXT NOT NULL,
    NumInt INTEGER NOT NULL,
    Numero INTEGER,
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
    ImponORDACLire REAL,
    ImponORDACEURO REAL,
    ImpostaORDACLire REAL,
    ImpostaORDACEURO REAL,
    TotORDACLire REAL,
    TotORDACEURO REAL,
    MMDataReg TEXT,
    MMidCausaleDoc TEXT COLLATE UNOCASE,
    MMNumInt INTEGER,
    PRIMARY KEY (DataReg, NumInt)
);
CREATE INDEX ix_ORDACTes_idFornitore ON ORDACTes (idFornitore);
-- A new number is one past the highest of the fiscal year: this index finds it
-- without reading the year's documents.
CREATE INDEX ix_ORDACTes_Numerazione ON ORDACTes (idEsercizio, NumInt);

CREATE TABLE ORDACRig (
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
    ValoreLit REAL,
    ValoreEuro REAL,
    ImpostaLit REAL,
    ImpostaEuro REAL,
    TotRigaLit REAL,
    TotRigaEuro REAL,
    PRIMARY KEY (DataReg, NumInt, Riga)
);
