#pragma once

// Mosaic data embedded in every image; its contents are the imaging library's.
class Mosaic {
public:
    Mosaic() = default;
    Mosaic(const Mosaic&) = default;
    Mosaic& operator=(const Mosaic&) = default;
    virtual ~Mosaic() = default;
};
