#pragma once

#include <string>

// One wall of the project; the archive row adds the project id.
struct ParetiRecord {
    int id_parete = 0; // stored as a 16-bit integer
    std::string tipologia;
    std::string materiale;
    std::string descrizione;
    std::string confina_con;
    double trasmittanza = 0; // W/m²K
    double superficie = 0;   // m²
    double orx_U = 0;        // mean of the wall's valid test-area pairs
    double orx_numTA = 0;    // how many pairs, a whole number
};
