#include "app/core/UpdateList.h"

#include <cstdint>
#include <string_view>

// The list comes from a web site: nothing in it may name a path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const UpdateList list = ParseUpdateList(text, 1.999f);
    for (const std::string& name : list.names)
        if (!IsBareFileName(name) || name.find(' ') != std::string::npos)
            __builtin_trap();
    if (!list.names.empty() && !(list.newest > 1.999f))
        __builtin_trap();
    (void)ReadVersion(text);
    return 0;
}
