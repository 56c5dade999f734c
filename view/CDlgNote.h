#pragma once

#include "app/controls/CResizeDlg.h"
#include "view/NoteFile.h"

#include <array>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QToolButton;

// The text note of the active image, kept in the ".txt" file beside it:
// loaded when the active image changes, written back (when changed) before
// another note replaces it, when the window closes and when it is destroyed.
class CDlgNote : public CResizeDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 5009;

    explicit CDlgNote(QWidget* parent = nullptr);
    ~CDlgNote() override;

    // Follows the active document: the application's pane refresh, a
    // document closing and showing the window call it.
    void Refresh();
    // Writes the shown text to the current note when it changed; a failure
    // is reported. False when it failed.
    bool SaveNote();

    void OnPlay();     // 2330
    void OnSaveAs();   // 2331
    void OnOpenText(); // 2332

    QPlainTextEdit* Edit() const { return m_edit; }
    QToolButton* Button(int id) const; // 2330 .. 2332
    QString PaneText(int pane) const;
    const std::string& NoteFile() const { return m_keeper.File(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Report(unsigned id, const std::string& what);

    std::array<QToolButton*, 3> m_buttons{};
    QPlainTextEdit* m_edit = nullptr;
    std::array<QLabel*, 3> m_panes{};
    NoteKeeper m_keeper;
};
