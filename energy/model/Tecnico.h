#pragma once

#include <string>

// The technician of the audit; the archive keeps one row, id "1".
struct Tecnico {
    std::string id;
    std::string tec_qualifica;
    std::string tec_nascita;
    std::string tec_nominativo;
    std::string tec_indirizzo;
    std::string tec_cap;
    std::string tec_comune;
    std::string tec_provincia;
    std::string tec_cf_piva;
    std::string tec_iscrizione;
};
