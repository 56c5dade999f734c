#pragma once

class CMainFrame;
class CommandRegistry;

// The image view's dialogs behind the document's and the bars' requests
// (coordinate system, text label, shot parameters) and the print commands
// of the active view.
void ConnectViewDialogs(CMainFrame& frame);
void RegisterPrintCommands(CommandRegistry& r, CMainFrame& frame);
