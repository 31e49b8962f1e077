-- Simple code tables, each keyed by its text code, with the description in "Desc"
-- (a keyword: always quote it in SQL).

CREATE TABLE Zone (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Units of measure.
CREATE TABLE UM (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Payment types (a document's idPagamento, a customer's or supplier's idPagamento).
CREATE TABLE TipoPag (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- VAT codes; Perc is the rate in percent (0 for exempt and out-of-scope codes).
CREATE TABLE Iva (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE,
    Perc REAL
);

-- Depots. "DEP" is the default depot and is never removed by the registry reset.
CREATE TABLE Depositi (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE,
    Indirizzo TEXT,
    Telefono TEXT,
    FAX TEXT,
    Contatto TEXT
);

-- Product sectors.
CREATE TABLE SettMerc (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Lines of business.
CREATE TABLE attivita (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Currencies. Cambio is the number of units of the currency worth one euro and
-- Decimali the decimals its amounts are printed with: a euro amount times Cambio,
-- rounded to Decimali, is the amount in this currency (the print currency choice).
CREATE TABLE Valute (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE,
    Cambio REAL,
    Decimali INTEGER
);

-- Bank details of the company's banks.
CREATE TABLE banche (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE,
    ABI TEXT,
    CAB TEXT,
    CIN TEXT,
    Conto TEXT,
    IBAN TEXT,
    Agenzia TEXT,
    Localita TEXT
);
