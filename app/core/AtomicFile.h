#pragma once

#include <string>
#include <string_view>

// Writes bytes to a temporary file in the target's folder and renames it over
// the target, so readers see the old file or the new one, never half of one.
// On failure the target is untouched and error, when given, says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);
