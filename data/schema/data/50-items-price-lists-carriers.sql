-- Materials, services, price lists and carriers. Registries with a numeric key id
-- (what documents store) and a unique text code that users type.

-- Materials: sales and purchase defaults of a new document row (unit UM.Codice,
-- euro price, VAT code Iva.Codice) and the depot (Depositi.Codice).
CREATE TABLE Materiali (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Descrizione TEXT COLLATE UNOCASE,
    idUMVen TEXT COLLATE UNOCASE,
    PrezzoVenEuro REAL,
    idIvaVen TEXT COLLATE UNOCASE,
    idUMAcq TEXT COLLATE UNOCASE,
    PrezzoAcqEuro REAL,
    idIvaAcq TEXT COLLATE UNOCASE,
    idDeposito TEXT COLLATE UNOCASE
);
CREATE INDEX ix_Materiali_Descrizione ON Materiali (Descrizione);

-- Services: sales defaults of a new document row.
CREATE TABLE Servizi (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Descrizione TEXT COLLATE UNOCASE,
    idUMVen TEXT COLLATE UNOCASE,
    PrezzoVenEuro REAL,
    idIvaVen TEXT COLLATE UNOCASE,
    idDeposito TEXT COLLATE UNOCASE
);
CREATE INDEX ix_Servizi_Descrizione ON Servizi (Descrizione);

-- Price lists.
CREATE TABLE Listini (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    "Desc" TEXT COLLATE UNOCASE
);

-- Price-list rows: one euro price per item of a list. Codice is the list's id
-- (Listini.id, a number despite its name); TipoArt the item's registry ("A" Articoli,
-- "M" Materiali, "S" Servizi); Articolo the item's id in it.
CREATE TABLE ListiniRighe (
    Codice INTEGER NOT NULL,
    TipoArt TEXT NOT NULL COLLATE UNOCASE,
    Articolo INTEGER NOT NULL,
    PrezzoEuro REAL,
    PRIMARY KEY (Codice, TipoArt, Articolo)
);

-- Carriers (first and second carrier of a sales invoice or delivery note).
CREATE TABLE Vettori (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice TEXT COLLATE UNOCASE UNIQUE,
    Denominazione TEXT COLLATE UNOCASE
);
CREATE INDEX ix_Vettori_Denominazione ON Vettori (Denominazione);
