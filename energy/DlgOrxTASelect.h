#pragma once

#include "app/imaging/ImagingTypes.h"
#include "view/SelectionController.h"

#include <QDialog>

#include <string>

class CQuvaDoc;
class QComboBox;
class QLabel;
class QPushButton;

// Picks the inside-wall test area that an outside-wall thermogram's new test
// area pairs with, and hands over its rectangle scaled to the outside image.
class DlgOrxTASelect : public QDialog {
    Q_OBJECT
public:
    explicit DlgOrxTASelect(QWidget* parent = nullptr);

    // Runs the dialog for the active document: the link dialog of the view's
    // test-area tool.
    static SelectionController::LinkChoice Run(CQuvaDoc& doc);

    void OnInitDialog();
    void OnSelchangeTestArea(int index);
    void OnButtonOK();
    void OnButtonCancel();

    SelectionController::LinkChoice Choice() const { return m_choice; }
    bool Chosen() const { return m_bChosen; }
    RECT ChosenRect() const { return m_rect; }
    const std::string& ChosenName() const { return m_name; }

    QComboBox* m_combo;    // 1061
    QLabel* m_label;       // 1091
    QLabel* m_message;     // 1092
    QPushButton* m_ok;     // 1656
    QPushButton* m_cancel; // 1430

private:
    RECT m_rect{0, 0, 0, 0};
    std::string m_name;
    bool m_bChosen = false;
    // Esc and the close box leave the tool as it was.
    SelectionController::LinkChoice m_choice{
        SelectionController::LinkChoice::OkWithoutChoice, {}, {}};
};
