#pragma once

class CDlgTool;
class CMainFrame;

// Puts the tool window in the frame's Tools slot and joins it to the
// application's pane requests.
void ConnectToolWindow(CMainFrame& frame);
// The frame's tool window; null before View > Tools first ran.
CDlgTool* ToolWindowOf(const CMainFrame& frame);
