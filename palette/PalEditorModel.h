#pragma once

#include "palette/CGradient.h"

#include <array>
#include <functional>
#include <string>

// The palette editor without its window: the palette name, the origin
// palette as it was read, the gradient and the palette it makes, and the
// file work of the editor's commands. A palette is stored as "<name>.pal"
// with its gradient beside it as "<name>.qez".
class PalEditorModel {
public:
    using Palette = std::array<RGBQUAD, 256>;

    // folder: the palette folder, ending with a separator.
    explicit PalEditorModel(std::string folder);

    const std::string& Folder() const { return m_folder; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    CGradient& Gradient() { return m_gradient; }
    const CGradient& Gradient() const { return m_gradient; }
    const Palette& Origin() const { return m_origin; }
    const Palette& NewPalette() const { return m_new; }

    // A name is a file title in the palette folder: no folder separator, not
    // "." or "..". An unsafe name is refused with a message.
    static bool IsSafeName(const std::string& name);
    bool CheckName(const std::string& name) const;

    // Start: white to black, then the named palette and its gradient when the
    // name is set and safe; the new palette is made.
    void Start(const std::string& name);
    void MakeNewPalette();
    // Any entry differs in blue, green or red.
    bool Differs() const;

    // OK with the name box's text. Asks before storing a changed palette under
    // a non-empty name. False when the dialog should stay open: the name was
    // refused or the files could not be written.
    bool Confirm(const std::string& nameText);
    // "Salva...": the palette at the chosen path and its gradient beside it;
    // the chosen title becomes the name. False when nothing was written.
    bool SaveAs(const std::string& chosenPath);
    // Open: the chosen palette file and its gradient beside it; the title
    // becomes the name and a listing "<name>_save.txt" goes to the palette folder.
    bool Open(const std::string& chosenPath);

    // Reads the gradient file; a missing file changes nothing and says
    // nothing, a damaged one changes nothing and is reported. True when read.
    bool LoadGradient(const std::string& path);
    // Writes the palette and its gradient; neither file is replaced unless
    // both could be written. A failure is reported; the origin palette then
    // stays as it was.
    bool StorePair(const std::string& palPath, const std::string& qezPath);

    std::string PalPath() const { return m_folder + m_name + ".pal"; }
    std::string QezPath() const { return m_folder + m_name + ".qez"; }
    std::string ListingPath() const { return m_folder + m_name + "_save.txt"; }
    // The gradient file beside a palette file: same folder and title.
    static std::string GradientPathFor(const std::string& palPath);

private:
    void LoadOrigin(const std::string& path);

    std::string m_folder;
    std::string m_name;
    Palette m_origin;
    Palette m_new{};
    CGradient m_gradient;
};
