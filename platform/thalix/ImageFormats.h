#pragma once

// The library's image type ids, shared with the programs' format table.
enum ImageFormat : int {
    kFormatUnknown = 0,
    kFormatIr = 1,
    kFormatSat = 2,
    kFormatFff = 3,
    kFormatBmp = 4,
    kFormatGif = 5,
    kFormatJpg = 6,
    kFormatTif = 7,
    kFormatPng = 8,
    kFormatTga = 9,
    kFormatPcx = 10,
    kFormatWbmp = 11,
    kFormatJp2 = 12,
    kFormatJpc = 13,
    kFormatPgx = 14,
    kFormatPnm = 15,
    kFormatRas = 16,
    kFormatSvt = 17,
    kFormatAvi = 18,
    kFormatCount = 19
};
