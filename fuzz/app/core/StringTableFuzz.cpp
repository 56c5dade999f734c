/*
 * Parses arbitrary bytes as a string table; a parsed table is queried at ids up to kMaxId, and a
 * refusal must leave error text.
 */
#include "app/core/StringTable.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StringTable table;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (table.Parse(text, &error)) {
        for (unsigned id : {0u, 107u, 528u, StringTable::kMaxId})
            (void)table.Get(id);
    } else if (error.empty()) {
        __builtin_trap(); // a refused table always says why
    }
    return 0;
}
