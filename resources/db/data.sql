-- Reference data of the energy audit (data.mdb): window catalogue, wall
-- types, walls by type with their transmittance by thickness, and boundary
-- environments. The values are our own, computed as stated below.
--
-- Walls: U = 1 / (Rsi + sum(d / lambda) + Rse), with Rsi = 0.13 m2K/W and
-- Rse = 0.04 m2K/W (horizontal heat flow), d in metres and lambda in W/mK.
-- Every wall has 1.5 cm of inside plaster (lambda 0.70) and 1.5 cm of
-- outside plaster (lambda 0.90); spessore is the whole wall in cm, plasters
-- included. The layers of each wall are given beside its rows.
--
-- Windows: legno, plastica, met_con and met_senza are the window's U for a
-- wooden, PVC, thermally broken aluminium and plain aluminium frame with
-- that glazing, Uw = (Ag Ug + Af Uf + lg psi) / (Ag + Af), for a window of
-- 1.23 m x 1.48 m with 25 % frame (Ag 1.365 m2, Af 0.455 m2, lg 4.62 m);
-- frames Uf 1.8 (wood), 1.6 (PVC), 3.0 (broken aluminium), 5.9 (aluminium);
-- spacer psi 0 for single glass, else 0.06 (wood, PVC), 0.08 (broken
-- aluminium), 0.02 (aluminium), and 0.08 / 0.08 / 0.11 / 0.05 with
-- low-emission glass. Uv is the glass's Ug, g its solar factor.
--
-- Confini: fTi is the factor by which a wall's loss toward that environment
-- is reduced (1 toward the outside air).
BEGIN;
CREATE TABLE Finestre (
    id INTEGER,
    descrizione VARCHAR(200),
    g REAL,
    Uv REAL,
    legno REAL,
    plastica REAL,
    met_con REAL,
    met_senza REAL
);
CREATE TABLE tipi_Parete (id INTEGER, descrizione VARCHAR(200));
CREATE TABLE Pareti (id INTEGER, tipo INTEGER, descrizione VARCHAR(200));
CREATE TABLE U_parete (ID INTEGER, spessore REAL, U REAL);
CREATE TABLE Confini (ID INTEGER, ambiente VARCHAR(100), fTi REAL);

INSERT INTO Finestre VALUES (1, 'Vetro singolo 4 mm', 0.85, 5.7, 4.73, 4.67, 5.03, 5.75);
INSERT INTO Finestre VALUES (2, 'Doppio vetro 4-12-4 aria', 0.75, 2.8, 2.70, 2.65, 3.05, 3.63);
INSERT INTO Finestre VALUES (3, 'Doppio vetro 4-16-4 aria', 0.75, 2.7, 2.63, 2.58, 2.98, 3.55);
INSERT INTO Finestre VALUES (4, 'Doppio vetro basso emissivo 4-16-4 argon', 0.60, 1.1, 1.48, 1.43, 1.85, 2.43);
INSERT INTO Finestre VALUES (5, 'Triplo vetro basso emissivo 4-12-4-12-4 argon', 0.50, 0.7, 1.18, 1.13, 1.55, 2.13);
INSERT INTO tipi_Parete VALUES (1, 'Muratura in laterizio');
INSERT INTO tipi_Parete VALUES (2, 'Muratura in pietra');
INSERT INTO tipi_Parete VALUES (3, 'Calcestruzzo');
INSERT INTO tipi_Parete VALUES (4, 'Muratura con isolamento');
INSERT INTO Pareti VALUES (1, 1, 'Mattoni pieni');
INSERT INTO Pareti VALUES (2, 1, 'Mattoni semipieni');
INSERT INTO Pareti VALUES (3, 1, 'Blocchi in laterizio alveolato');
INSERT INTO Pareti VALUES (4, 2, 'Pietra calcarea');
INSERT INTO Pareti VALUES (5, 2, 'Tufo');
INSERT INTO Pareti VALUES (6, 3, 'Calcestruzzo armato');
INSERT INTO Pareti VALUES (7, 3, 'Calcestruzzo cellulare');
INSERT INTO Pareti VALUES (8, 4, 'Cappotto in EPS su laterizio forato 25 cm');
INSERT INTO Pareti VALUES (9, 4, 'Intercapedine isolata in lana minerale, doppio laterizio forato 8 + 12 cm');
-- Parete 1: 1.5 cm intonaco interno (0.70), x cm mattoni pieni (0.72), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (1, 15, 2.668); -- x = 12 cm, R = 0.375 m2K/W
INSERT INTO U_parete VALUES (1, 28, 1.801); -- x = 25 cm, R = 0.555 m2K/W
INSERT INTO U_parete VALUES (1, 41, 1.359); -- x = 38 cm, R = 0.736 m2K/W
INSERT INTO U_parete VALUES (1, 54, 1.091); -- x = 51 cm, R = 0.916 m2K/W
-- Parete 2: 1.5 cm intonaco interno (0.70), x cm mattoni semipieni (0.4), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (2, 15, 1.968); -- x = 12 cm, R = 0.508 m2K/W
INSERT INTO U_parete VALUES (2, 28, 1.200); -- x = 25 cm, R = 0.833 m2K/W
INSERT INTO U_parete VALUES (2, 33, 1.044); -- x = 30 cm, R = 0.958 m2K/W
INSERT INTO U_parete VALUES (2, 41, 0.863); -- x = 38 cm, R = 1.158 m2K/W
-- Parete 3: 1.5 cm intonaco interno (0.70), x cm laterizio alveolato (0.22), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (3, 28, 0.744); -- x = 25 cm, R = 1.344 m2K/W
INSERT INTO U_parete VALUES (3, 33, 0.636); -- x = 30 cm, R = 1.572 m2K/W
INSERT INTO U_parete VALUES (3, 41, 0.517); -- x = 38 cm, R = 1.935 m2K/W
INSERT INTO U_parete VALUES (3, 48, 0.444); -- x = 45 cm, R = 2.254 m2K/W
-- Parete 4: 1.5 cm intonaco interno (0.70), x cm pietra calcarea (1.7), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (4, 33, 2.600); -- x = 30 cm, R = 0.385 m2K/W
INSERT INTO U_parete VALUES (4, 43, 2.255); -- x = 40 cm, R = 0.443 m2K/W
INSERT INTO U_parete VALUES (4, 53, 1.991); -- x = 50 cm, R = 0.502 m2K/W
INSERT INTO U_parete VALUES (4, 63, 1.782); -- x = 60 cm, R = 0.561 m2K/W
-- Parete 5: 1.5 cm intonaco interno (0.70), x cm tufo (0.63), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (5, 28, 1.653); -- x = 25 cm, R = 0.605 m2K/W
INSERT INTO U_parete VALUES (5, 33, 1.461); -- x = 30 cm, R = 0.684 m2K/W
INSERT INTO U_parete VALUES (5, 43, 1.186); -- x = 40 cm, R = 0.843 m2K/W
INSERT INTO U_parete VALUES (5, 53, 0.998); -- x = 50 cm, R = 1.002 m2K/W
-- Parete 6: 1.5 cm intonaco interno (0.70), x cm calcestruzzo armato (2.3), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (6, 18, 3.659); -- x = 15 cm, R = 0.273 m2K/W
INSERT INTO U_parete VALUES (6, 23, 3.389); -- x = 20 cm, R = 0.295 m2K/W
INSERT INTO U_parete VALUES (6, 28, 3.157); -- x = 25 cm, R = 0.317 m2K/W
INSERT INTO U_parete VALUES (6, 33, 2.954); -- x = 30 cm, R = 0.339 m2K/W
-- Parete 7: 1.5 cm intonaco interno (0.70), x cm calcestruzzo cellulare (0.12), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (7, 23, 0.533); -- x = 20 cm, R = 1.875 m2K/W
INSERT INTO U_parete VALUES (7, 28, 0.436); -- x = 25 cm, R = 2.291 m2K/W
INSERT INTO U_parete VALUES (7, 33, 0.369); -- x = 30 cm, R = 2.708 m2K/W
INSERT INTO U_parete VALUES (7, 39, 0.312); -- x = 36 cm, R = 3.208 m2K/W
-- Parete 8: 1.5 cm intonaco interno (0.70), 25 cm laterizio forato (0.40), x cm pannelli EPS (0.035), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (8, 32, 0.506); -- x = 4 cm, R = 1.976 m2K/W
INSERT INTO U_parete VALUES (8, 34, 0.393); -- x = 6 cm, R = 2.547 m2K/W
INSERT INTO U_parete VALUES (8, 36, 0.321); -- x = 8 cm, R = 3.119 m2K/W
INSERT INTO U_parete VALUES (8, 38, 0.271); -- x = 10 cm, R = 3.690 m2K/W
INSERT INTO U_parete VALUES (8, 40, 0.235); -- x = 12 cm, R = 4.262 m2K/W
-- Parete 9: 1.5 cm intonaco interno (0.70), 8 cm laterizio forato (0.40), 12 cm laterizio forato (0.40), x cm lana minerale (0.04), 1.5 cm intonaco esterno (0.90)
INSERT INTO U_parete VALUES (9, 27, 0.585); -- x = 4 cm, R = 1.708 m2K/W
INSERT INTO U_parete VALUES (9, 29, 0.453); -- x = 6 cm, R = 2.208 m2K/W
INSERT INTO U_parete VALUES (9, 31, 0.369); -- x = 8 cm, R = 2.708 m2K/W
INSERT INTO U_parete VALUES (9, 33, 0.312); -- x = 10 cm, R = 3.208 m2K/W
INSERT INTO Confini VALUES (1, 'Esterno', 1.00);
INSERT INTO Confini VALUES (1, 'Terreno', 0.45);
INSERT INTO Confini VALUES (1, 'Locale non riscaldato', 0.50);
INSERT INTO Confini VALUES (1, 'Vano scala non riscaldato', 0.40);
INSERT INTO Confini VALUES (1, 'Autorimessa', 0.80);
INSERT INTO Confini VALUES (1, 'Sottotetto non isolato', 0.90);
INSERT INTO Confini VALUES (1, 'Locale riscaldato di altra unità', 0.00);
COMMIT;
