-- Registries: customers, suppliers, sales agents and articles. Each row has a numeric
-- key id (what documents store) and a unique text code that users type.
-- Address sets 1 and 2: street, town, state (Stati.id), province (Provincie.id),
-- postal code (CAP.CAP); documents copy set 2 when Indirizzo2 is filled, else set 1.

CREATE TABLE Clienti (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Denominazione TEXT COLLATE UNOCASE,
    Indirizzo1 TEXT,
    Localita1 TEXT COLLATE UNOCASE,
    idStato1 TEXT COLLATE UNOCASE,
    idPv1 TEXT COLLATE UNOCASE,
    idCAP1 TEXT COLLATE UNOCASE,
    Indirizzo2 TEXT,
    Localita2 TEXT COLLATE UNOCASE,
    idStato2 TEXT COLLATE UNOCASE,
    idPv2 TEXT COLLATE UNOCASE,
    idCAP2 TEXT COLLATE UNOCASE,
    Telefono1 TEXT,
    Fax TEXT,
    Piva TEXT,
    CodFiscale TEXT,
    ContattoCogn TEXT,
    EMAIL TEXT,
    HTTP TEXT,
    -- discount percentage copied into a sales invoice
    Sconto REAL,
    -- credit limit
    Fido REAL,
    -- commission percentage
    ProvvAg REAL,
    -- VAT exemption reference (text printed on documents)
    EsenteIVA TEXT,
    -- 1 = the customer is exempt from VAT; NULL counts as 0
    Esente INTEGER,
    Note TEXT,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE,
    idAgente INTEGER,
    idZona TEXT COLLATE UNOCASE
);
CREATE INDEX ix_Clienti_Denominazione ON Clienti (Denominazione);
CREATE INDEX ix_Clienti_idAgente ON Clienti (idAgente);

CREATE TABLE Fornitori (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Denominazione TEXT COLLATE UNOCASE,
    Indirizzo1 TEXT,
    Localita1 TEXT COLLATE UNOCASE,
    idStato1 TEXT COLLATE UNOCASE,
    idPv1 TEXT COLLATE UNOCASE,
    idCAP1 TEXT COLLATE UNOCASE,
    Indirizzo2 TEXT,
    Localita2 TEXT COLLATE UNOCASE,
    idStato2 TEXT COLLATE UNOCASE,
    idPv2 TEXT COLLATE UNOCASE,
    idCAP2 TEXT COLLATE UNOCASE,
    Telefono1 TEXT,
    Fax TEXT,
    ContattoCogn TEXT,
    Piva TEXT,
    CodFiscale TEXT,
    EMAIL TEXT,
    HTTP TEXT,
    Note TEXT,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE
);
CREATE INDEX ix_Fornitori_Denominazione ON Fornitori (Denominazione);

CREATE TABLE Agenti (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Denominazione TEXT COLLATE UNOCASE,
    Indirizzo1 TEXT,
    Indirizzo2 TEXT,
    Telefono1 TEXT,
    Fax TEXT,
    Piva TEXT,
    CodFiscale TEXT,
    EMAIL TEXT,
    HTTP TEXT,
    -- commission percentage
    ProvvAg REAL,
    Note TEXT
);
CREATE INDEX ix_Agenti_Denominazione ON Agenti (Denominazione);

-- Articles. Prices in lire and in euro; units (UM.Codice) and VAT codes (Iva.Codice)
-- for sales and for purchases; the depot (Depositi.Codice); stock levels.
CREATE TABLE Articoli (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Descrizione TEXT COLLATE UNOCASE,
    idDeposito TEXT COLLATE UNOCASE,
    PrezzoVen REAL,
    PrezzoVenEuro REAL,
    PrezzoAcq REAL,
    PrezzoAcqEuro REAL,
    idUMVen TEXT COLLATE UNOCASE,
    idUMAcq TEXT COLLATE UNOCASE,
    idIvaVen TEXT COLLATE UNOCASE,
    idIvaAcq TEXT COLLATE UNOCASE,
    PuntoGiacenzaMinima REAL,
    PuntoGiacenzaMax REAL,
    Note TEXT
);
CREATE INDEX ix_Articoli_Descrizione ON Articoli (Descrizione);
