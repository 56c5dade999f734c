#pragma once

#include <string>

class CxImage;

enum class AnalysisRead { Read, NoAnalysis, Unreadable };

// Reads only the analysis data of a thermal file into a small placeholder of
// its type, so no picture is decoded: enough for its wall side and test
// areas. NoAnalysis when the file has no analysis file beside it (or is not
// thermal); Unreadable with the reason when one exists but cannot be read.
AnalysisRead ReadEntryAnalysis(const std::string& path, CxImage& placeholder, std::string& error);
