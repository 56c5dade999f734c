#pragma once

struct FFFfile;

// Whether the FFF block of a radiometric JPEG holds its raw data: true when
// the FLIR reader accepts the block's header and record directory and one of
// the directory's first 32 entries is of type 1 (the raw data). Leaves the
// block's read position after the last entry looked at.
bool CheckFFFIndex(FFFfile* fff);
