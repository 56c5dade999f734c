#pragma once

// The thermal palette that every image carries: isotherm switch, reverse flag,
// colour mode, zone and colour counts. The full record (colours, isotherm
// zones) is laid out by the imaging library; these are the members the
// programs touch directly.
class ThermPal {
public:
    ThermPal() = default;
    ThermPal(const ThermPal&) = default;
    ThermPal& operator=(const ThermPal&) = default;
    virtual ~ThermPal() = default;

    bool IsIsoOn() const { return m_isoOn; }
    void SetIsoOn(bool on) { m_isoOn = on; }
    bool IsReverseOn() const { return m_reverse; }
    void SetReverseOn(bool on) { m_reverse = on; }
    int GetMode() const { return m_mode; } // 0 automatic, 1 fine, 16 custom zones
    void SetMode(int mode) { m_mode = mode; }
    int GetNumSeg() const { return m_numSeg; }
    int GetNumcol() const { return m_numCol; }
    bool IsValid() const { return m_mode >= 0 && m_numCol > 0; }

protected:
    bool m_isoOn = false;
    bool m_reverse = false;
    int m_mode = 0;
    int m_numSeg = 0;
    int m_numCol = 0;
};
