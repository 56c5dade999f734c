#pragma once

class CDlgOrxDB;
class CMainFrame;

// Puts the energy-audit window in the frame's slot and joins it to the
// audit export commands.
void ConnectOrxDBWindow(CMainFrame& frame);
// The frame's energy-audit window; null before it was first opened.
CDlgOrxDB* OrxDBWindowOf(const CMainFrame& frame);
// Export of the audit's calculation: 31066 to Excel, 31070 to Word.
void ExportAuditCalc(int command);
