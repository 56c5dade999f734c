#pragma once

class CDlgTool;
class CMainFrame;

// Puts the tool window in the frame's Tools slot and joins it to the views
// and the project pane.
void ConnectToolWindow(CMainFrame& frame);
// The frame's tool window; null before View > Tools first ran.
CDlgTool* ToolWindowOf(const CMainFrame& frame);

class QWidget;
// The tool window as the frame shows it: the ROI tools taken up, and the
// page shown (0, the ROI page, for any other window).
void EnableToolRoi(QWidget* window);
int ToolWindowPage(QWidget* window);
// The visible-image and note windows follow the active document when the
// application refreshes them; false for any other window.
bool RefreshDocumentWindow(QWidget* window);
// Before the windows that show the active document's data are refreshed
// after a document closed, nothing may draw the closed one.
void RefreshDocumentWindows(const CMainFrame& frame);
