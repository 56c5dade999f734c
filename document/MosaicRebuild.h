#pragma once

#include <functional>

// A mosaic is saved as it is composed from its components now: before the
// Save As dialog of a mosaic, while the tool window is shown, its mosaic page
// rebuilds the picture (transparency 0) and the mosaic data. The frame
// installs the rebuild; unset, saving goes on without it.
void SetMosaicRebuildBeforeSave(std::function<void()> rebuild);
