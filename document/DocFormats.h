#pragma once

#include <string>

// The program's format table for files that also see the imaging library's
// type names, which the table's header repeats.
std::string DocFormatDescription(int typeId);
bool DocFormatWritable(int typeId);
