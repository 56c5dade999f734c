/*
 * Implements the colour dialog around one value, m_colour, held as 0x00BBGGRR, while m_current
 * keeps the opening colour. Every way in (a hexagon click, a spectrum drag, the six spin boxes or
 * SetColor) ends in ShowColour. ShowColour writes the value back into all six boxes and refreshes
 * the New and Current swatches. m_updating is raised while it writes the boxes, so their
 * valueChanged handlers don't feed the change back in. HSL uses a 0-240 scale, converted through
 * QColor by ColourToHsl240 and Hsl240ToColour.
 */
#include "app/controls/CMyColorDialog.h"

#include "app/core/BaseApp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {
// Looks up a caption in the application's string table by id.
QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

QColor ToQColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

std::uint32_t FromQColor(const QColor& c) {
    // Does the inverse of ToQColor, putting red in the low byte, so QColor(0x12, 0x34, 0x56) gives
    // 0x563412.
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// A honeycomb of colours: white in the middle, rings of hues growing in
// saturation outwards, and a row of greys below.
class HexagonPicker : public QWidget {
public:
    explicit HexagonPicker(std::function<void(std::uint32_t)> picked, QWidget* parent)
        : QWidget(parent), m_picked(std::move(picked)) {
        // Leaves room for 13 cells across plus a margin, and 13 rows plus the grey row. With
        // kRings 6 and kCell 9, this comes to 135 by 144 pixels.
        setMinimumSize(2 * kRings * kCell + 3 * kCell, 2 * kRings * kCell + 4 * kCell);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Cell& c : Cells()) {
            p.setBrush(c.colour);
            p.setPen(QPen(palette().color(QPalette::Mid), 0.5));
            p.drawPath(Hexagon(c.centre));
        }
    }
    // Cells() is rebuilt for each press, so the hit test follows the widget's current width.
    void mousePressEvent(QMouseEvent* e) override {
        const QPointF at = e->position();
        for (const Cell& c : Cells())
            if (std::hypot(c.centre.x() - at.x(), c.centre.y() - at.y()) <= kCell * 0.9) {
                m_picked(FromQColor(c.colour));
                return;
            }
    }

private:
    static constexpr int kRings = 6;
    static constexpr double kCell = 9; // centre to corner
    struct Cell {
        QPointF centre;
        QColor colour;
    };
    QPainterPath Hexagon(QPointF c) const {
        QPainterPath path;
        for (int i = 0; i < 6; ++i) {
            // Corners start at 30 degrees, which gives pointy-top hexagons that match the
            // half-cell row offsets in Cells().
            const double a = std::numbers::pi / 3 * i + std::numbers::pi / 6;
            const QPointF v(c.x() + kCell * std::cos(a), c.y() + kCell * std::sin(a));
            i == 0 ? path.moveTo(v) : path.lineTo(v);
        }
        path.closeSubpath();
        return path;
    }
    std::vector<Cell> Cells() const {
        std::vector<Cell> cells;
        const double w = std::sqrt(3.0) * kCell;
        // The centre sits low enough that the top ring clears the top edge by 2 pixels: 6 * 9 *
        // 1.5 + 9 + 2 = 92.
        const QPointF mid(width() / 2.0, kRings * kCell * 1.5 + kCell + 2);
        // Walks axial coordinates q and r within kRings of the centre, giving 1 + 3 * 6 * 7 = 127
        // cells. ring is the hex distance from the centre.
        for (int q = -kRings; q <= kRings; ++q)
            for (int r = std::max(-kRings, -q - kRings); r <= std::min(kRings, -q + kRings); ++r) {
                const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
                // Converts axial coordinates to pixels for pointy-top hexagons; each row r shifts
                // by half a cell width.
                const QPointF c(mid.x() + w * (q + r / 2.0), mid.y() + 1.5 * kCell * r);
                const double angle = std::atan2(c.y() - mid.y(), c.x() - mid.x());
                // Hue follows the cell's angle around the centre, wrapped into [0, 1). The centre
                // cell gets atan2(0, 0), which is 0.
                double hue = angle / (2 * std::numbers::pi);
                hue -= std::floor(hue);
                cells.push_back(
                    {c, QColor::fromHslF(float(hue), 1.0f, float(1.0 - 0.5 * ring / kRings))});
            }
        const int greys = 2 * kRings + 1;
        for (int i = 0; i < greys; ++i) {
            // Produces 13 greys from 255 down to 0; i = 6, for example, gives 255 - 127 = 128.
            const int v = 255 - 255 * i / (greys - 1);
            cells.push_back(
                {QPointF(mid.x() + w * (i - kRings), mid.y() + 1.5 * kCell * (kRings + 1.5)),
                 QColor(v, v, v)});
        }
        return cells;
    }
    std::function<void(std::uint32_t)> m_picked;
};

// Hue across, saturation up, at half lightness.
class SpectrumPicker : public QWidget {
public:
    explicit SpectrumPicker(std::function<void(int h, int s)> picked, QWidget* parent)
        : QWidget(parent), m_picked(std::move(picked)) {
        setMinimumSize(200, 150);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The gradient is rebuilt pixel by pixel only when the widget's size changes, and is
        // otherwise drawn from m_image.
        if (m_image.size() != size()) {
            m_image = QImage(size(), QImage::Format_RGB32);
            for (int y = 0; y < height(); ++y)
                for (int x = 0; x < width(); ++x)
                    m_image.setPixel(x, y,
                                     QColor::fromHslF(float(x) / std::max(1, width()),
                                                      1.0f - float(y) / std::max(1, height()), 0.5f)
                                         .rgb());
        }
        QPainter(this).drawImage(0, 0, m_image);
    }
    void mousePressEvent(QMouseEvent* e) override { Pick(e->position()); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton)
            Pick(e->position());
    }

private:
    void Pick(QPointF at) {
        const double fx = std::clamp(at.x() / std::max(1, width()), 0.0, 1.0);
        const double fy = std::clamp(at.y() / std::max(1, height()), 0.0, 1.0);
        // Maps to the 240 scale, with hue capped at 239 to stay inside the hue box's range and
        // saturation at 240 along the top. For example, x = 100 in a 200-wide picker gives hue
        // 120.
        m_picked(std::min(239, int(fx * 240)), int(std::lround(240 * (1 - fy))));
    }
    std::function<void(int, int)> m_picked;
    QImage m_image;
};
} // namespace

void ColourToHsl240(std::uint32_t colour, int& h, int& s, int& l) {
    const QColor c = ToQColor(colour);
    const float hf = c.hslHueF(); // -1 for greys
    // % 240 turns a hue that rounds up to 240 back into 0, so 0.999 gives 0 rather than 240.
    h = hf < 0 ? 0 : std::min(239, int(std::lround(hf * 240)) % 240);
    s = int(std::lround(c.hslSaturationF() * 240));
    l = int(std::lround(c.lightnessF() * 240));
}

std::uint32_t Hsl240ToColour(int h, int s, int l) {
    // Clamps each input first, so out-of-range values give the nearest valid colour. For example,
    // (0, 240, 120) gives pure red, 0x0000FF.
    return FromQColor(QColor::fromHslF(float(std::clamp(h, 0, 239)) / 240.0f,
                                       float(std::clamp(s, 0, 240)) / 240.0f,
                                       float(std::clamp(l, 0, 240)) / 240.0f));
}

CMyColorDialog::CMyColorDialog(std::uint32_t initial, unsigned, QWidget* parent)
    : QDialog(parent), m_colour(initial & 0xFFFFFF), m_current(initial & 0xFFFFFF) {
    // Names a widget ctl<id> so Control() and ApplyTexts can find it again by id.
    auto named = [](QWidget* w, int id) {
        w->setObjectName(QStringLiteral("ctl%1").arg(id));
        return w;
    };
    m_tabs = new QTabWidget(this);
    named(m_tabs, IdTabs);

    auto* standard = new QWidget;
    auto* sLayout = new QVBoxLayout(standard);
    sLayout->addWidget(named(new QLabel(standard), IdStandardLabel));
    // A hexagon click replaces the whole colour through SetColor.
    m_hexagon = new HexagonPicker([this](std::uint32_t c) { SetColor(c); }, standard);
    sLayout->addWidget(m_hexagon, 1);

    auto* custom = new QWidget;
    auto* cLayout = new QGridLayout(custom);
    cLayout->addWidget(named(new QLabel(custom), IdCustomLabel), 0, 0, 1, 4);
    m_spectrum = new SpectrumPicker(
        [this](int h, int s) {
            m_spins[3]->setValue(h);
            m_spins[4]->setValue(s);
            // Lightness 0 or 240 is black or white whatever the hue, so a spectrum pick first
            // moves it to 120 to make the picked hue visible.
            if (m_spins[5]->value() == 0 || m_spins[5]->value() == 240)
                m_spins[5]->setValue(120);
            FromHslSpins();
        },
        custom);
    cLayout->addWidget(m_spectrum, 1, 0, 1, 4);
    cLayout->addWidget(named(new QLabel(custom), IdModelLabel), 2, 0, 1, 2);
    m_model = new QComboBox(custom);
    named(m_model, IdModel);
    m_model->addItems({QStringLiteral("RGB"), QStringLiteral("HSL")});
    cLayout->addWidget(m_model, 2, 2, 1, 2);
    const int labelIds[6] = {IdRedLabel, IdGreenLabel, IdBlueLabel,
                             IdHueLabel, IdSatLabel,   IdLumLabel};
    const int maxima[6] = {255, 255, 255, 239, 240, 240};
    for (int i = 0; i < 6; ++i) {
        // Red, green and blue go in columns 0 and 1, hue, saturation and lightness in columns 2
        // and 3, on rows 3 to 5.
        cLayout->addWidget(named(new QLabel(custom), labelIds[i]), 3 + i % 3, i < 3 ? 0 : 2);
        m_spins[i] = new QSpinBox(custom);
        m_spins[i]->setRange(0, maxima[i]);
        // Limits typing to three characters, enough for the largest value, 255.
        m_spins[i]->findChild<QLineEdit*>()->setMaxLength(3);
        cLayout->addWidget(m_spins[i], 3 + i % 3, i < 3 ? 1 : 3);
        connect(m_spins[i], &QSpinBox::valueChanged, this, [this, i] {
            // Skips the writes ShowColour makes itself. Without this, setting red would re-derive
            // the colour before green and blue had been written.
            if (m_updating)
                return;
            // Whichever triple was edited becomes the source, and the colour is re-derived from
            // its three boxes.
            i < 3 ? FromRgbSpins() : FromHslSpins();
        });
    }
    connect(m_model, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only the current model's boxes are enabled: RGB at index 0, HSL at index 1.
        for (int i = 0; i < 6; ++i)
            m_spins[i]->setEnabled((i < 3) == (index == 0));
    });
    m_model->setCurrentIndex(0);
    // The combo is already at index 0 after addItems, so setCurrentIndex(0) emits nothing, and the
    // HSL boxes are disabled here directly.
    for (int i = 3; i < 6; ++i)
        m_spins[i]->setEnabled(false);

    m_tabs->addTab(standard, QString());
    m_tabs->addTab(custom, QString());

    auto swatch = [this] {
        auto* l = new QLabel(this);
        l->setFixedSize(64, 32);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setAutoFillBackground(true);
        return l;
    };
    m_newSwatch = swatch();
    m_currentSwatch = swatch();
    auto* side = new QVBoxLayout;
    side->addWidget(named(new QLabel(this), IdNewLabel));
    side->addWidget(m_newSwatch);
    side->addWidget(m_currentSwatch);
    side->addWidget(named(new QLabel(this), IdCurrentLabel));
    side->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // OK and Cancel are named ctl1 and ctl2; ApplyTexts finds Cancel by that name to set its
    // caption.
    ok->setObjectName(QStringLiteral("ctl1"));
    buttons->addButton(QString(), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("ctl2"));
    buttons->setOrientation(Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMyColorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMyColorDialog::reject);
    side->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(side);
    ApplyTexts();
    // Fills the boxes and both swatches from the opening colour.
    ShowColour();
}

void CMyColorDialog::ApplyTexts() {
    setWindowTitle(Text(778));
    const struct {
        int id;
        unsigned text;
    } labels[] = {{IdNewLabel, 776},    {IdCurrentLabel, 777}, {IdStandardLabel, 779},
                  {IdCustomLabel, 779}, {IdRedLabel, 780},     {IdGreenLabel, 781},
                  {IdBlueLabel, 782},   {IdModelLabel, 783},   {IdHueLabel, 784},
                  {IdSatLabel, 785},    {IdLumLabel, 786}};
    // Sets each label's caption from the string table, skipping any id that is not found.
    for (const auto& l : labels)
        if (auto* label = qobject_cast<QLabel*>(Control(l.id)))
            label->setText(Text(l.text));
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("ctl2")))
        cancel->setText(Text(201));
    m_tabs->setTabText(0, Text(774));
    m_tabs->setTabText(1, Text(775));
}

QWidget* CMyColorDialog::Control(int id) const {
    return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}

void CMyColorDialog::SetTitle(const QString& title) {
    setWindowTitle(title);
}

int CMyColorDialog::exec() {
    // The string table's title wins over one the caller set.
    setWindowTitle(Text(778));
    return QDialog::exec();
}

void CMyColorDialog::accept() {
    // OnColorOK can keep the dialog open; it closes as accepted only when that returns true.
    if (OnColorOK())
        QDialog::accept();
}

void CMyColorDialog::SetColor(std::uint32_t colour) {
    // Drops the top byte before showing, as SetColor does elsewhere.
    m_colour = colour & 0xFFFFFF;
    ShowColour();
}

void CMyColorDialog::ShowColour() {
    m_updating = true;
    m_spins[0]->setValue(int(m_colour & 0xFF));
    m_spins[1]->setValue(int(m_colour >> 8 & 0xFF));
    m_spins[2]->setValue(int(m_colour >> 16 & 0xFF));
    int h, s, l;
    ColourToHsl240(m_colour, h, s, l);
    m_spins[3]->setValue(h);
    m_spins[4]->setValue(s);
    m_spins[5]->setValue(l);
    m_updating = false;
    // New shows the picked colour, and Current the one the dialog opened with. The labels show the
    // Window colour because autoFillBackground is set.
    for (auto [label, c] :
         {std::pair{m_newSwatch, m_colour}, std::pair{m_currentSwatch, m_current}}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, ToQColor(c));
        label->setPalette(pal);
    }
}

void CMyColorDialog::FromRgbSpins() {
    // Packs the RGB boxes into 0x00BBGGRR; for example, 255, 128, 0 gives 0x0080FF.
    SetColor(std::uint32_t(m_spins[0]->value()) | std::uint32_t(m_spins[1]->value()) << 8 |
             std::uint32_t(m_spins[2]->value()) << 16);
}

void CMyColorDialog::FromHslSpins() {
    const int h = m_spins[3]->value(), s = m_spins[4]->value(), l = m_spins[5]->value();
    // Assigns m_colour directly. ShowColour then rewrites the HSL boxes from the new colour, which
    // can differ from what was typed.
    m_colour = Hsl240ToColour(h, s, l);
    ShowColour();
    // Keep the typed hue and saturation where the colour cannot hold them (greys).
    m_updating = true;
    // For example, hue 80 with saturation 0 is a grey, and ColourToHsl240 reads its hue back as 0.
    // Writing 80 back keeps the typed hue.
    m_spins[3]->setValue(h);
    m_spins[4]->setValue(s);
    m_spins[5]->setValue(l);
    m_updating = false;
}
