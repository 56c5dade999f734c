#pragma once

#include <string>
#include <string_view>

// Size and resolution of a picture file, read from its header.
struct PictureInfo {
    enum class Format { None, Bmp, Png, Jpeg, Gif };
    Format format = Format::None;
    int width = 0;
    int height = 0;
    double xDpi = 0; // 0 when the file gives none
    double yDpi = 0;

    const char* Extension() const;   // "bmp", "png"...
    const char* ContentType() const; // "image/bmp"...
    // Shown size in points (1/72 inch); 96 dpi stands for a missing resolution.
    double WidthPoints() const;
    double HeightPoints() const;
};

bool ReadPictureInfo(std::string_view bytes, PictureInfo& info, std::string& error);
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);
