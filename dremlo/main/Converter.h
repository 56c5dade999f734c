#pragma once

#include <iosfwd>
#include <string>

// The conversion of one Testo radiometric image into an IR file and the
// visible JPEG beside it, reporting each step on out. Returns the process
// exit code: 0 when the IR file and, when the camera file holds a
// photograph, the JPEG were written.
int ConvertTestoImage(const std::string& input, std::ostream& out);

// The input when the command line names none.
std::string DefaultInputPath();
