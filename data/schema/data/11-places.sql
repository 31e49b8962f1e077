-- Places: states, provinces and postal codes. Codes and names are stored in capitals
-- (the postal code itself as typed). A code and its name are both required.

CREATE TABLE Stati (
    id TEXT NOT NULL COLLATE UNOCASE PRIMARY KEY,
    Descrizione TEXT NOT NULL COLLATE UNOCASE
);

CREATE TABLE Provincie (
    idStato TEXT NOT NULL COLLATE UNOCASE,
    id TEXT NOT NULL COLLATE UNOCASE,
    Descrizione TEXT NOT NULL COLLATE UNOCASE,
    PRIMARY KEY (idStato, id)
);

CREATE TABLE CAP (
    idStato TEXT NOT NULL COLLATE UNOCASE,
    idProvincia TEXT NOT NULL COLLATE UNOCASE,
    CAP TEXT NOT NULL COLLATE UNOCASE,
    Descrizione TEXT NOT NULL COLLATE UNOCASE,
    PRIMARY KEY (idStato, idProvincia, CAP)
);
