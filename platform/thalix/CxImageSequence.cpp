#include "platform/thalix/CxImage.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr std::size_t kFrameHeaderSize = 1024;
constexpr char kFrameMagic[4] = {'O', 'R', 'X', 'F'};
constexpr std::uint16_t kFrameVersion = 1;

double F64(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
} // namespace

bool CxImage::DecodeRT(const std::uint8_t* frame, std::size_t size, int mode, int centiKelvin) {
    if (!IsValid())
        return Fail("sequence frame: the image must be created first");
    if (mode != 0 && mode != 1)
        return Fail("sequence frame: unknown mode " + std::to_string(mode));
    const std::size_t count = std::size_t{m_width} * m_height;
    if (frame == nullptr || size < kFrameHeaderSize || (size - kFrameHeaderSize) / 2 < count)
        return Fail("sequence frame: too short for a " + std::to_string(m_width) + "x" +
                    std::to_string(m_height) + " frame");
    if (std::memcmp(frame, kFrameMagic, sizeof kFrameMagic) != 0)
        return Fail("sequence frame: no frame header");
    if ((frame[4] | frame[5] << 8) != kFrameVersion)
        return Fail("sequence frame: unknown header version");

    double gain = 0.01, offset = -273.15;
    if (centiKelvin == 0) {
        gain = F64(frame + 16);
        offset = F64(frame + 24);
        // Any count must give a finite temperature a float can hold.
        const double top = offset + gain * 65535.0;
        if (!std::isfinite(gain) || !std::isfinite(offset) || !std::isfinite(top) ||
            std::fabs(offset) > 1e6 || std::fabs(top) > 1e6)
            return Fail("sequence frame: unusable temperature scale");
    }
    if (!IsThermalImage()) {
        if (!CreateThermalLayer())
            return false;
        m_thermalKind = kThermalSIT;
    }
    const std::uint8_t* src = frame + kFrameHeaderSize;
    for (std::uint32_t y = 0; y < m_height; ++y) {
        float* row = m_temps.data() + std::size_t{GetYFlip(y)} * m_width;
        for (std::uint32_t x = 0; x < m_width; ++x, src += 2)
            row[x] = static_cast<float>(offset + gain * static_cast<double>(src[0] | src[1] << 8));
    }
    // A new frame is a new picture for every window that shows the image.
    m_serial = NextSerial();
    if (mode == 0)
        return true;
    const int gainMode = m_quva ? m_quva->GetGainMode() : 1;
    return MakeThermalGain(gainMode >= 0 && gainMode <= 3 ? gainMode : 1, true);
}

bool CxImage::DecodeRT(CxFile* file, int mode, int centiKelvin) {
    if (file == nullptr)
        return Fail("sequence frame: no file");
    const long size = file->Size();
    const long at = file->Tell();
    if (size < 0 || at < 0 || at > size)
        return Fail("sequence frame: unreadable file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - at));
    if (!bytes.empty() && file->Read(bytes.data(), 1, bytes.size()) != bytes.size())
        return Fail("sequence frame: read failed");
    return DecodeRT(bytes.data(), bytes.size(), mode, centiKelvin);
}

bool CxImage::ReCalcRTROI() {
    if (!IsThermalImage())
        return false;
    CalcThermalStat();
    return ReCalcROI();
}

bool CxImage::CreateFromHBITMAP(const std::uint8_t* dib, std::size_t size, const RGBQUAD* palette) {
    if (!CreateFromDIB(dib, size))
        return false;
    if (palette != nullptr && GetNumColors() > 0)
        SetPalette(palette, GetNumColors());
    m_serial = NextSerial();
    return true;
}
