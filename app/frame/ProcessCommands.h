#pragma once

class CommandRegistry;
class QWidget;

// The processing, transparency, format-option, copy, undo and redo commands
// of the active image document, with their dialogs and enabling rules.
void RegisterProcessCommands(CommandRegistry& r, QWidget* dialogParent);
