#pragma once

class CMainFrame;
class CommandRegistry;

// The Convert IR Img commands, the MatLab and DXF exports of the active
// document, with their enabling rules, and the text and DXF dialogs the
// document asks through the application.
void RegisterExportCommands(CommandRegistry& r, CMainFrame& frame);
