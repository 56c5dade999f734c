#include "app/core/CFileName.h"
#include "app/core/FormatTable.h"
#include "app/core/Utilities.h"

#include <cstdint>
#include <string>

// Names come from project files and folders the user points at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    const CFileName name(path);
    const std::string woExt = name.GetPathName_WOExt();
    const std::string ext = name.GetExtension();
    if (!ext.empty() && woExt + "." + ext != path)
        __builtin_trap(); // the path is its stem plus its extension
    (void)name.GetFileName();
    (void)name.GetRoot();
    (void)GetTypeFromExtension(path);
    AddExtIfMissing(path, ".jpg");
    return 0;
}
