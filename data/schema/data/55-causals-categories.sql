-- Causal and category code tables, each keyed by its text code, with the description
-- in "Desc" (a keyword: always quote it in SQL).

-- Document causals (a document header's idCausaleDoc).
CREATE TABLE CausaliDoc (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Invoicing causals: registers of type "F" of the numbering registry.
CREATE TABLE CauFat (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Payments causals: registers of type "P" of the numbering registry.
CREATE TABLE CauPag (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Customer categories.
CREATE TABLE catcli (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Article categories.
CREATE TABLE catart (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Supplier categories.
CREATE TABLE catfor (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Agent categories.
CREATE TABLE catage (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Material categories.
CREATE TABLE catmat (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);

-- Service categories.
CREATE TABLE catser (
    Codice TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    "Desc" TEXT COLLATE UNOCASE
);
