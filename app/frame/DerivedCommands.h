#pragma once

class CommandRegistry;

// The commands that make a new image from the active one (analyses, turned
// and cropped copies, duplicate), put its file into the project or take it
// out, and send it to the reports, with their enabling rules.
void RegisterDerivedCommands(CommandRegistry& r);

// The report commands of the application (project and open documents), and
// the document's report entry points.
void RegisterReportCommands(CommandRegistry& r);
