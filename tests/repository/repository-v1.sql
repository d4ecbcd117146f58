-- A repository as version 1 of its tables wrote it (PRAGMA user_version 1, set by the test):
-- two projects, one with ticked and unticked tables, fields with key flags, a saved query
-- with its columns, and pages of the single-page menu.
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
        VALUES ('Negozio', 'Negozio.mdb', '/dati/Negozio.mdb', '/srv/mdb', '/srv/www/Negozio', 'Anna', 30, 100);
INSERT INTO Progetti (Nomeprogetto, Database, DirDBLocale, ServerMaphPath, DirDestinazioneAsp, Autore, GridNRow, GridLarg)
        VALUES ('Città d''arte', 'Arte.mdb', '/dati/Arte.mdb', '', '/srv/www/Arte', 'Luca', 10, 100);
INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona) VALUES (1, 'Clienti', 1);
INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona) VALUES (1, 'Ordini', 0);
INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona, Query, MyQuery, NomeQuery) VALUES (1, 'OrdiniAperti', 1, 1, ' SELECT Ordini.Numero AS n FROM Ordini;', 'OrdiniAperti');
INSERT INTO Tabelle (IdProgetto, NomeTabella, Seleziona) VALUES (2, 'Opere', 1);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, "Index") VALUES (1, 1, 'IdCliente', 'Long', 4, 1);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size) VALUES (1, 1, 'Ragione sociale', 'Testo', 80);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, "Index") VALUES (2, 1, 'Numero', 'Long', 4, 1);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size) VALUES (2, 1, 'IdCliente', 'Long', 4);
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, TabQuery_As, TabellaQuery) VALUES (3, 1, 'numero', 'Long', 4, 'n', 'Ordini');
INSERT INTO Campi (IdTabella, IdProgetto, Campo, Tipo, Size, "Index", Seleziona) VALUES (4, 2, 'Titolo', 'Testo', 120, 1, 1);
INSERT INTO menu (IdProgetto, NomeAsp, Directory) VALUES (1, 'Clienti.asp', '/srv/www/Negozio');
INSERT INTO menu (IdProgetto, NomeAsp, Directory) VALUES (2, 'Opere.asp', '/srv/www/Arte');
