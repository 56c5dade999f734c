#pragma once

#include <charconv>

// Identification of the imaging library's interface.
class Thalix_ID {
public:
    // The interface version these headers describe, not the built library's.
    static float GetVersionDLL() {
        constexpr char text[] = "1.80";
        float value = 0.0f;
        std::from_chars(text, text + sizeof(text) - 1, value);
        return value;
    }
    static const char* GetGuidDLL() { return "{6C1F3E2A-9B47-4D0E-A5C2-7F18D93B0E64}"; }
};
