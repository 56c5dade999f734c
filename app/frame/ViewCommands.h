#pragma once

class CommandRegistry;

// The zoom and view commands of the active image document with their
// enabling and tick rules.
void RegisterViewCommands(CommandRegistry& r);
