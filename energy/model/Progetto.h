#pragma once

#include <string>

// The energy audit's data of the open project: building, place, climatic
// zone, customer, and the results of the last processing summary. One row of
// the archive's Progetto table, keyed by the project id.
struct Progetto {
    std::string id; // the project's 40-hex-digit id
    std::string nome;
    std::string progetto;
    std::string ubi_indirizzo;
    std::string ubi_cap;
    std::string ubi_comune;
    std::string ubi_provincia;
    std::string com_zonaclima; // "A" to "F"
    std::string edi_anno;
    std::string edi_dest_uso;
    std::string edi_tipo_costruzione;
    std::string edi_tipo_edilizia;
    double com_gradigiorno = 0;
    double edi_volume = 0;
    double edi_supdisperde = 0;
    double edi_supcalpesta = 0;
    double edi_rapp_sv = 0;
    std::string cli_qualifica;
    std::string cli_nominativo;
    std::string cli_indirizzo;
    std::string cli_cap;
    std::string cli_comune;
    std::string cli_provincia;
    std::string cli_cf_piva;
    // Results of the last summary; kept in memory only.
    double Ug = 0;
    double Uglim = 0;
    double UgRatio = 0;
    double TotalSurface = 0;
    double WallLimit = 0;
    double WindowLimit = 0;
    int ValidTACount = 0;
};
