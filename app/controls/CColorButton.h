#pragma once

#include <QPushButton>

#include <cstdint>

// A button showing a colour swatch; a click opens the colour dialog and a
// chosen colour is kept and reported with the button's id.
class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(int id = 0, QWidget* parent = nullptr);

    int Id() const { return m_id; }
    std::uint32_t GetColor() const { return m_colour; } // 0x00BBGGRR
    void SetColor(std::uint32_t colour);
    // A text beside the swatch; without one the swatch fills the button.
    void SetLabel(const QString& text);
    // Runs the colour dialog from the button's colour; true when one was chosen.
    bool ChooseColor();

signals:
    // A colour was picked in the dialog.
    void colourPicked(std::uint32_t colour, int id);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void UpdateSwatch();

    int m_id;
    std::uint32_t m_colour = 0;
};
