#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Visible-layer (fusion) data embedded in every image: the linked visible
// picture (the mix base, as read from its file), the background made from it
// on the thermal image's grid, and whether the mixed display is on.
// Pixels are blue, green, red, three bytes each, rows from the bottom and
// not padded, so that the data stay plain and copy as they are.
class Fusion {
public:
    struct Picture {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> bgr;
        bool empty() const { return bgr.empty(); }
        bool operator==(const Picture&) const = default;
    };

    Fusion() = default;
    Fusion(const Fusion&) = default;
    Fusion& operator=(const Fusion&) = default;
    virtual ~Fusion() = default;

    // The file the mix base was read from; kept with the analysis data.
    const std::string& GetMixFile() const { return m_mixFile; }
    void SetMixFile(std::string path) { m_mixFile = std::move(path); }

    const Picture& GetBase() const { return m_base; }
    void SetBase(Picture base) {
        m_base = std::move(base);
        m_background = Picture{};
    }
    bool IsWithBase() const { return !m_base.empty(); }

    // The base laid over the thermal grid; remade by the image when its size
    // no longer matches.
    const Picture& GetBackground() const { return m_background; }
    void SetBackground(Picture bg) { m_background = std::move(bg); }

    bool IsDisplayOn() const { return m_displayOn; }
    void SetDisplayOn(bool on) { m_displayOn = on; }

    void Clear() { *this = Fusion{}; }

private:
    std::string m_mixFile;
    Picture m_base;
    Picture m_background;
    bool m_displayOn = false;
};
