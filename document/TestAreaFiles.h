#pragma once

#include <string>

class CxImage;

enum class AnalysisRead { Read, NoAnalysis, Unreadable };

// Reads a thermal file's picture into image and its analysis file as the
// image's window reads it: one made for a picture of another size, or one
// that cannot be read, lends nothing, and the image keeps what its own file
// holds. NoAnalysis when there is none beside it (or the picture is not
// thermal); Unreadable with the reason when the picture cannot be read (image
// left invalid) or the analysis file is refused. keepPalette keeps the
// thermal palette the picture came with.
AnalysisRead LoadWithAnalysis(const std::string& path, CxImage& image, bool keepPalette,
                              std::string& error);

// The analysis data of a project entry (its wall side and test areas) by the
// rule above; the picture is read only when a thermal file has an analysis
// file beside it, since its size decides whether that file is the image's.
AnalysisRead ReadEntryAnalysis(const std::string& path, CxImage& image, std::string& error);

// The analysis data alone, read into a small placeholder of the file's type
// so that no picture is decoded, without the size check: for a scan whose
// every image is then read by the rule above before anything is taken from
// it (the test-area processing run). NoAnalysis and Unreadable as above.
AnalysisRead ReadAnalysisCandidate(const std::string& path, CxImage& placeholder,
                                   std::string& error);
