-- A repository as the program wrote it before the repository recorded its version
-- (PRAGMA user_version 0): its tables, with a project, a table, fields and a query.
CREATE TABLE Progetti (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        Nomeprogetto TEXT COLLATE NOCASE,
        Database TEXT COLLATE NOCASE,
        DirDBLocale TEXT COLLATE NOCASE,
        ServerMaphPath TEXT COLLATE NOCASE,
        DirDestinazioneAsp TEXT COLLATE NOCASE,
        Autore TEXT COLLATE NOCASE,
        GridNRow INTEGER,
        GridLarg INTEGER);
CREATE TABLE Tabelle (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER REFERENCES Progetti(ID) ON DELETE CASCADE,
        NomeTabella TEXT COLLATE NOCASE,
        Seleziona BOOLEAN NOT NULL DEFAULT 0,
        Query BOOLEAN NOT NULL DEFAULT 0,
        MyQuery TEXT,
        NomeQuery TEXT COLLATE NOCASE);
CREATE TABLE Campi (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdTabella INTEGER REFERENCES Tabelle(ID) ON DELETE CASCADE,
        IdProgetto INTEGER REFERENCES Progetti(ID) ON DELETE CASCADE,
        Campo TEXT COLLATE NOCASE,
        Tipo TEXT COLLATE NOCASE,
        Size INTEGER,
        "Index" BOOLEAN NOT NULL DEFAULT 0,
        Seleziona BOOLEAN NOT NULL DEFAULT 0,
        TabQuery_As TEXT COLLATE NOCASE,
        TabellaQuery TEXT COLLATE NOCASE);
CREATE TABLE menu (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdProgetto INTEGER REFERENCES Progetti(ID) ON DELETE CASCADE,
        NomeAsp TEXT COLLATE NOCASE,
        Directory TEXT COLLATE NOCASE);
CREATE INDEX Tabelle_IdProgetto ON Tabelle(IdProgetto);
CREATE INDEX Campi_IdTabella ON Campi(IdTabella);
CREATE INDEX Campi_IdProgetto ON Campi(IdProgetto);
CREATE INDEX menu_IdProgetto ON menu(IdProgetto);
INSERT INTO Progetti (Nomeprogetto, Database, DirDBLocale, ServerMaphPath, DirDestinazioneAsp, Autore, GridNRow, GridLarg)
        VALUES ('Esempio', 'Esempio.mdb', '/dati/Esempio.mdb', '/srv/mdb', '/srv/www/Esempio', 'Mario', 25, 100);
INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona) VALUES (1, 'Clienti', 1);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, "Index") VALUES (1, 1, 'Id', 'Long', 4, 1);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size) VALUES (1, 1, 'Nome', 'Testo', 50);
INSERT INTO Tabelle (IdProgetto, NomeTabella, Query, MyQuery) VALUES (1, 'Elenco', 1, ' SELECT Nome FROM Clienti;');
INSERT INTO menu (IdProgetto, NomeAsp, Directory) VALUES (1, 'Pagina.asp', '/srv/www/Esempio');
