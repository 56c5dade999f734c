#pragma once

#include "platform/thalix/roi/ThermalView.h"

#include <string>

class QUVA_DATA;

// Text exports of an image's temperatures (docs/formats/thermo-export.md),
// numbers in the C locale with two decimals, written atomically.
//   mode 2: matrix, one line per image row from the top, values separated by
//           a blank (MatLab's load reads it);
//   mode 4: tab-separated table of (h + 1) columns and (w + 1) rows: the first
//           line holds the row numbers 0..h-1, each further line a column
//           number and that column's temperatures from the top row down;
//   mode 5: parameters, one "name = value;" line each.
// False with the text why for an unknown mode, an invalid view or a failed write.
bool ExportThermo(const std::string& path, int mode, const ThermalView& view, const QUVA_DATA* quva,
                  std::string& error);
