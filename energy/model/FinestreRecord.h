#pragma once

#include <string>

// One window of the project; the archive row adds the project id.
struct FinestreRecord {
    int id_finestra = 0; // stored as a 16-bit integer
    std::string tipologia;
    std::string descrizione;
    double trasmittanza = 0; // W/m²K
    double superficie = 0;   // m²
};
