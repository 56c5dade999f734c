#include "document/Project.h"

#include <cstdint>

// Project files come from anywhere; a refused one leaves the open project as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Project prj;
    prj.New(ProjectDefaults{});
    prj.SetNotes("kept");
    if (!prj.LoadFromMemory({data, size}, "/fuzz/input.prj")) {
        if (prj.GetNotes() != "kept" || prj.GetLastError().empty())
            __builtin_trap();
        return 0;
    }
    std::string path, name;
    for (bool more = prj.GetFirstFile(path, name); more; more = prj.GetNextFile(path, name)) {
    }
    (void)prj.GetName();
    (void)prj.GetPaletteCount();
    return 0;
}
