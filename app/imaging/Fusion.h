#pragma once

// Visible-layer (fusion) data embedded in every image; its contents are the
// imaging library's.
class Fusion {
public:
    Fusion() = default;
    Fusion(const Fusion&) = default;
    Fusion& operator=(const Fusion&) = default;
    virtual ~Fusion() = default;
};
