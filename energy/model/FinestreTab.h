#pragma once

#include <string>

// A row of the reference window catalogue: glazing and the frame
// transmittance for each of the four frame kinds.
struct FinestreTab {
    int id = 0;
    std::string descrizione;
    double g = 0;  // glazing factor
    double Uv = 0; // glass transmittance
    double legno = 0;
    double plastica = 0;
    double met_con = 0;   // aluminium with thermal break
    double met_senza = 0; // aluminium without thermal break
};
