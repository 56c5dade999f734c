#pragma once

#include "app/controls/CGridCtrl.h"
#include "app/controls/CResizeDlg.h"
#include "palette/PalIsoModel.h"

#include <functional>
#include <map>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The isotherm window: how the isotherm palette divides the scale (broad
// bands, fine bands or the user's zones), the zone grid, and the dew point
// with its band as a blue zone. It edits the palette bar's own palette in
// place and re-applies it after each change.
class CDlgPalISO : public CResizeDlg {
    Q_OBJECT
public:
    enum Id {
        IdAuto = 1070,
        IdFine = 1071,
        IdCustom = 1072,
        IdDewGroup = 1091,
        IdTaLabel = 1094,
        IdTa = 1041,
        IdRhLabel = 1093,
        IdRh = 1042,
        IdBandLabel = 1095,
        IdBand = 1043,
        IdDewText = 1309,
        IdGridGroup = 1092,
        IdGrid = 1120,
        IdDewZone = 1523,
        IdNewZone = 1505,
        IdDeleteZone = 1510,
        IdSizeBox = 1386
    };

    static constexpr int kTemplateId = 5003;

    explicit CDlgPalISO(QWidget* parent = nullptr);
    ~CDlgPalISO() override;

    // The palette bar's palette; not owned.
    void SetPalette(ThermPal* pal) { m_model.SetPalette(pal); }
    ThermPal* Palette() const { return m_model.Palette(); }
    void UpdateFromPalette();
    // Run after the window hid itself on close (the bar's button is unchecked).
    std::function<void()> onClose;

    QWidget* Control(int id) const;
    CGridCtrl* Grid() const { return m_grid; }
    const PalIsoModel& Model() const { return m_model; }

    void OnAddDewZone();
    void OnNewZone();
    void OnDeleteZone();
    void OnModeAutomatic();
    void OnModeFine();
    void OnModeCustom();
    void OnChangeAirTemp();
    void OnChangeHumidity();
    void OnChangeBand();
    void FillZones();
    void ReadZones();
    void ApplyZones();
    // The palette as it stands to the image, through the palette bar.
    void ApplyPalette();
    void EnableZoneControls();

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnInitDialog();
    void SetMode(int mode);
    void InitButtons();
    void InitGrid();
    void SetZoneRows(int count);
    void ShowDewInputs();
    void ShowDewPoint();
    void OnGridClick(int row, int col);
    void OnGridEndEdit(int row, int col);
    void OnSelectionChanged();
    void Place(QWidget* w, int id, int x, int y, int wd, int ht);

    PalIsoModel m_model;
    std::map<int, QWidget*> m_controls;
    QRadioButton* m_radio[3] = {};
    QLineEdit* m_ta = nullptr;
    QLineEdit* m_rh = nullptr;
    QLineEdit* m_band = nullptr;
    QLabel* m_dewText = nullptr;
    CGridCtrl* m_grid = nullptr;
    CGridCtrl::CellRange m_selection;
    bool m_showing = false;
};
