#pragma once

class CommandRegistry;

// The selection-tool commands of the active image document (Select menu,
// View > Zoom tool, Text, Setup GRID, Ellipse transform) with their enabling
// and check rules.
void RegisterSelectCommands(CommandRegistry& r);
