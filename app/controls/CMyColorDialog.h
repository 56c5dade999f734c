#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;

// The program's colour dialog: a "Standard" page with a hexagon of colours
// and a "Custom" page with a spectrum, an RGB / HSL model and six number
// boxes; "New" and "Current" swatches beside. Colours are 0x00BBGGRR. Every
// caption comes from the string table; the title is always string 778,
// whatever the caller set.
class CMyColorDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids of the pages.
    enum Id {
        IdTabs = 6001,
        IdNewLabel = 6002,
        IdCurrentLabel = 6004,
        IdStandardLabel = 1321,
        IdCustomLabel = 1323,
        IdModelLabel = 6007,
        IdModel = 6008,
        IdRedLabel = 6009,
        IdGreenLabel = 6012,
        IdBlueLabel = 6015,
        IdHueLabel = 6018,
        IdSatLabel = 6022,
        IdLumLabel = 6025
    };

    // flags: the kit's options; none changes what this dialog does.
    explicit CMyColorDialog(std::uint32_t initial = 0xFFFFFF, unsigned flags = 0,
                            QWidget* parent = nullptr);

    // The title is the string table's; a title set here is replaced when the dialog starts.
    void SetTitle(const QString& title);
    std::uint32_t GetColor() const { return m_colour; }
    void SetColor(std::uint32_t colour);
    // Accepts every colour.
    virtual bool OnColorOK() { return true; }

    QWidget* Control(int id) const;
    // The six number boxes: red, green, blue, hue, saturation, lightness.
    QSpinBox* Spin(int i) const { return m_spins[i]; }
    QTabWidget* Tabs() const { return m_tabs; }

    int exec() override;
    void accept() override;

private:
    void ShowColour();
    void FromRgbSpins();
    void FromHslSpins();
    void ApplyTexts();

    std::uint32_t m_colour;
    std::uint32_t m_current;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_model = nullptr;
    QSpinBox* m_spins[6] = {};
    QLabel* m_newSwatch = nullptr;
    QLabel* m_currentSwatch = nullptr;
    QWidget* m_hexagon = nullptr;
    QWidget* m_spectrum = nullptr;
    bool m_updating = false;
};

// Hue 0-239, saturation and lightness 0-240 of a 0x00BBGGRR colour, and back.
void ColourToHsl240(std::uint32_t colour, int& h, int& s, int& l);
std::uint32_t Hsl240ToColour(int h, int s, int l);
