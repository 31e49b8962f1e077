-- Work tables of the statistics and of the agent summary (each workstation has its own).

-- Totals of the last statistic run, one row per party (or fixed key) and period.
-- idAnag: the party's code, "#ELIMINATI#" for documents whose party no longer exists,
-- or the fixed key of the balance. Anno and Mese are 0 where the row is not split by
-- year or month. Amounts are signed sums, in lire and in euro.
CREATE TABLE Grafico (
    idAnag TEXT NOT NULL COLLATE UNOCASE,
    Anno INTEGER NOT NULL,
    Mese INTEGER NOT NULL,
    Imposta REAL,
    ImpostaEuro REAL,
    Imponibile REAL,
    ImponibileEuro REAL,
    Totale REAL,
    TotaleEuro REAL,
    PRIMARY KEY (idAnag, Anno, Mese)
);

-- Documents of the last agent summary run, euro amounts only.
-- Tipo: "V" sales invoice, "S" service invoice, "N" credit note.
CREATE TABLE RiepAgente (
    Tipo TEXT NOT NULL COLLATE UNOCASE,
    DataReg TEXT NOT NULL COLLATE UNOCASE,
    NumInt INTEGER NOT NULL,
    Numero TEXT,
    idCausaleDoc TEXT COLLATE UNOCASE,
    idCliente INTEGER,
    DSCli TEXT,
    NoteDoc TEXT,
    idPagamento TEXT COLLATE UNOCASE,
    idModPag TEXT COLLATE UNOCASE,
    Imponibile REAL,
    Imposta REAL,
    Totale REAL,
    PRIMARY KEY (Tipo, DataReg, NumInt)
);
