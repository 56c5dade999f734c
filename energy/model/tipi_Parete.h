#pragma once

#include <string>

// A wall type of the reference data, or a wall of one type.
struct tipi_Parete {
    int id = 0;
    std::string descrizione;
};
