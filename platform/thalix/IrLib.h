#pragma once

#include <string>

// Process-wide display settings that the program writes and the imaging
// library reads for every temperature text it makes.
struct tag_IRLIB {
    int unit = 0;            // 0 Celsius, 1 Fahrenheit
    char unitText[5] = "°C"; // UTF-8: the degree sign is two bytes
    int decimals = 2;        // 0, 1 or 2
    std::string format = "%5.2f";
};

extern tag_IRLIB dllVar;
