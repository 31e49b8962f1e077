-- Workstation options and edition of the local database.

-- User options of this workstation; only the first row counts.
-- Sfondo: full path of the main window's background picture, "Senza" for none,
-- NULL for the default picture.
CREATE TABLE OpzUtente (
    id INTEGER PRIMARY KEY,
    Sfondo TEXT
);

-- Edition of this database: one row, the edition date ("yyyy-MM-dd") in the first column.
CREATE TABLE Versione (
    Versione TEXT NOT NULL PRIMARY KEY
);
