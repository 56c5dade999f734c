-- The energy-audit project archive (archive.mdb): one Progetto row per
-- project, the technician (id '1'), and the walls and windows of every
-- project keyed by the project id. Text widths are the longest text the
-- program stores in the column, counted in characters.
BEGIN;
CREATE TABLE Progetto (
    id TEXT,
    nome VARCHAR(100),
    Progetto VARCHAR(100),
    ubi_indirizzo VARCHAR(200),
    ubi_cap VARCHAR(50),
    ubi_comune VARCHAR(200),
    ubi_provincia VARCHAR(2),
    com_zonaclima VARCHAR(1),
    edi_anno VARCHAR(50),
    edi_dest_uso VARCHAR(200),
    edi_tipo_costruzione VARCHAR(200),
    edi_tipo_edilizia VARCHAR(200),
    com_gradigiorno REAL,
    edi_volume REAL,
    edi_supdisperde REAL,
    edi_supcalpesta REAL,
    edi_rapp_sv REAL,
    cli_qualifica VARCHAR(50),
    cli_nominativo VARCHAR(200),
    cli_indirizzo VARCHAR(200),
    cli_cap VARCHAR(10),
    cli_comune VARCHAR(200),
    cli_provincia VARCHAR(2),
    cli_cf_piva VARCHAR(50)
);
CREATE INDEX Progetto_id ON Progetto (id);
CREATE TABLE Tecnico (
    id VARCHAR(50),
    tec_qualifica VARCHAR(50),
    tec_nascita VARCHAR(50),
    tec_nominativo VARCHAR(200),
    tec_indirizzo VARCHAR(200),
    tec_cap VARCHAR(10),
    tec_comune VARCHAR(100),
    tec_provincia VARCHAR(2),
    tec_cf_piva VARCHAR(50),
    tec_iscrizione VARCHAR(50)
);
CREATE TABLE Pareti (
    id TEXT,
    id_parete SMALLINT,
    tipologia VARCHAR(200),
    materiale VARCHAR(200),
    descrizione VARCHAR(200),
    confina_con VARCHAR(50),
    trasmittanza REAL,
    superficie REAL,
    orx_U REAL,
    orx_numTA REAL
);
CREATE INDEX Pareti_id ON Pareti (id, id_parete);
CREATE TABLE Finestre (
    id TEXT,
    id_finestra SMALLINT,
    tipologia VARCHAR(200),
    descrizione VARCHAR(200),
    trasmittanza REAL,
    superficie REAL
);
CREATE INDEX Finestre_id ON Finestre (id, id_finestra);
COMMIT;
