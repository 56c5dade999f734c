#pragma once

// A thickness of a reference wall with its transmittance.
struct U_parete {
    double spessore = 0; // cm
    double U = 0;        // W/m²K
};
