#pragma once

#include "palette/PalEditorModel.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class CColorButton;
class CGradientCtrl;
class CPalWnd;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

// The palette editor: a gradient of sections turned into a 256-colour
// palette, stored in the palette folder as "<name>.pal" with its gradient as
// "<name>.qez". Run modally by the palette bar (with the palette's name) and
// by Palette > Editor (without).
class DlgPalEditor : public QDialog {
    Q_OBJECT
public:
    enum Id {
        IdGradient = 1134,
        IdNameGroup = 1091,
        IdName = 1160,
        IdOpen = 1248,
        IdAddGroup = 1092,
        IdAdd = 1009,
        IdNewPos = 1032,
        IdNewColour = 1110,
        IdCurrentGroup = 1115,
        IdDelete = 1121,
        IdCurrentPos = 1111,
        IdCurrentColour = 1113,
        IdSegmentGroup = 1093,
        IdQuantize = 1153,
        IdElementLabel = 1097,
        IdElements = 1151,
        IdShadeGroup = 1094,
        IdMethodLabel = 1098,
        IdMethod = 1140,
        IdOriginGroup = 1095,
        IdOriginStrip = 1123,
        IdNewGroup = 1096,
        IdNewStrip = 1125,
        IdOk = 1656,
        IdSave = 1264,
        IdCancel = 1430
    };

    explicit DlgPalEditor(QWidget* parent = nullptr);
    ~DlgPalEditor() override;

    // Before the dialog runs: the title of a palette in the palette folder.
    void SetPaletteName(const std::string& name) { m_name = name; }
    // Runs the start and then the dialog.
    int exec() override;
    // Stands in for the modal loop when set (tests drive the dialog through it).
    static std::function<int(DlgPalEditor&)> s_runModal;
    // The start alone (exec runs it); for callers that show the dialog themselves.
    void OnInitDialog();

    // The file dialogs; tests replace them. An empty answer is a cancel.
    std::function<QString(const QString& title, const QString& start, const QString& filter,
                          bool save)>
        chooseFile;

    QWidget* Control(int id) const;
    PalEditorModel& Model() { return m_model; }
    CGradientCtrl* GradientCtrl() const { return m_gradient; }

    void OnAdd();
    void OnDelete();
    void OnColourPicked(std::uint32_t colour, int buttonId);
    void OnMethod(int index);
    void OnOpen();
    void OnSave();
    void OnOk();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Place(QWidget* w, int id, int x, int y, int wd, int ht);
    void MakeNewPalette();
    void RefreshControls();
    void OnSelection(int index, std::uint32_t colour, float position);
    // The data exchange from the controls; false (and a message) when a value is out of range.
    bool UpdateData();
    void ShowData();
    std::string NameText() const;

    std::string m_name;
    PalEditorModel m_model;
    float m_newPos = 0.5f;
    float m_curPos = 0.0f;
    bool m_quantize = false;
    int m_elements = 8;
    std::map<int, QWidget*> m_controls;
    CGradientCtrl* m_gradient = nullptr;
    CPalWnd* m_originStrip = nullptr;
    CPalWnd* m_newStrip = nullptr;
    CColorButton* m_newColour = nullptr;
    CColorButton* m_curColour = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_newPosEdit = nullptr;
    QLineEdit* m_curPosEdit = nullptr;
    QLineEdit* m_elementsEdit = nullptr;
    QCheckBox* m_quantizeCheck = nullptr;
    QComboBox* m_method = nullptr;
    QGroupBox* m_currentGroup = nullptr;
};
