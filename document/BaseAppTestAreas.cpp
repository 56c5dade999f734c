// The list of paired test areas the energy audit works on, rebuilt from the
// analysis files of the project's thermal images.
#include "app/core/BaseApp.h"
#include "app/imaging/CxFileName.h"
#include "document/Project.h"
#include "document/TestAreaFiles.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/RoiElem.h"
#include "platform/thalix/zyk/ZykFile.h"

#include <filesystem>

#include <functional>
#include <utility>
#include <vector>

namespace {
// Values stored in EntryAreas::wallSide; an image that is neither kind gets side 0 and is left out
// of the list.
enum WallSide { kInsideWall = 1, kOutsideWall = 2 };

// Inside and outside areas are matched by this cut name, so two names that differ only past
// TestAreaLink::kMaxName characters are taken as the same area.
std::string CappedName(const ROI_ELEM& roi) {
    std::string name = roi.GetName();
    if (name.size() > TestAreaLink::kMaxName)
        name.resize(TestAreaLink::kMaxName);
    return name;
}

// The test areas of one project entry, as its window would show them.
struct EntryAreas {
    std::string fileName;
    // Counts every file the project lists, including files skipped for lacking an analysis, so it
    // can be used to find the entry in the project again.
    int position = 0; // in the project, from 0
    int wallSide = 0;
    double scale = 0;
    // The index is the one passed to GetROI, kept even where an index gave no area, so gaps stay
    // and the numbers still match the image's own.
    std::vector<std::pair<long, ROI_ELEM>> areas; // by their index among its test areas
};

// Every entry with test areas on either wall side, each read once for both
// sides of the list.
std::vector<EntryAreas> ReadTestAreas(Project& prj) {
    // Each file is loaded once here and the result serves both passes of BuildTestAreaList.
    // Position advances in the loop's increment, so it still counts the files skipped by continue.
    std::vector<EntryAreas> entries;
    std::string path, fileName;
    int position = 0;
    for (bool more = prj.GetFirstFile(path, fileName); more;
         more = prj.GetNextFile(path, fileName), ++position) {
        CxImage image;
        std::string error;
        // A file without an analysis is skipped silently; only one that could not be read is
        // logged.
        const AnalysisRead read = ReadEntryAnalysis(path, image, error);
        if (read == AnalysisRead::Unreadable)
            theApp.WriteLog("CBaseApp::BuildTestAreaList() " + error);
        if (read != AnalysisRead::Read)
            continue;
        // The outside test comes first, so an image flagged both ways counts as outside.
        const int side = image.Is_ORX_ExtImage()   ? kOutsideWall
                         : image.Is_ORX_IntImage() ? kInsideWall
                                                   : 0;
        if (side == 0)
            continue;
        EntryAreas entry{fileName, position, side, image.GetScaleZoom(), {}};
        const long count = image.GetNumROI(ROI_TAREA);
        for (long i = 0; i < count; ++i)
            if (const ROI_ELEM* roi = image.GetROI(i, ROI_TAREA))
                entry.areas.emplace_back(i, *roi);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Calls visit for every test area of the entries on that wall side.
void ForEachTestArea(const std::vector<EntryAreas>& entries, int wallSide,
                     const std::function<void(const std::string& fileName, int position,
                                              double scale, long index, const ROI_ELEM&)>& visit) {
    // Visits follow project order and, within an entry, area index order, so the list keeps that
    // order.
    for (const EntryAreas& e : entries) {
        if (e.wallSide != wallSide)
            continue;
        for (const auto& [index, roi] : e.areas)
            visit(e.fileName, e.position, e.scale, index, roi);
    }
}

} // namespace

// Returns NoAnalysis for a readable image that is not thermal or has no ZYK file beside it; error
// is filled only for Unreadable.
AnalysisRead LoadWithAnalysis(const std::string& path, CxImage& image, bool keepPalette,
                              std::string& error) {
    if (!image.Load(path, CxFileName(path).GetTypeFromExt())) {
        error = image.GetLastError();
        return AnalysisRead::Unreadable;
    }
    if (!image.IsThermalImage() || !std::filesystem::exists(ZykPathFor(path)))
        return AnalysisRead::NoAnalysis;
    if (!image.LoadZYK(path, false, keepPalette)) {
        error = image.GetLastError();
        return AnalysisRead::Unreadable;
    }
    return AnalysisRead::Read;
}

// The extension and the ZYK file are checked before any decoding, so project files without an
// analysis cost no image load.
AnalysisRead ReadEntryAnalysis(const std::string& path, CxImage& image, std::string& error) {
    if (!CxFileName(path).IsThermalExt() || !std::filesystem::exists(ZykPathFor(path)))
        return AnalysisRead::NoAnalysis;
    return LoadWithAnalysis(path, image, false, error);
}

// The picture itself is never decoded: a 10 by 10, 8-bit placeholder of the file's type stands in
// for it, and only the ZYK file is read into it.
AnalysisRead ReadAnalysisCandidate(const std::string& path, CxImage& placeholder,
                                   std::string& error) {
    const CxFileName name(path);
    if (!name.IsThermalExt() || !std::filesystem::exists(ZykPathFor(path)))
        return AnalysisRead::NoAnalysis;
    if (!placeholder.Create(10, 10, 8, name.GetTypeFromExt())) {
        error = placeholder.GetLastError();
        return AnalysisRead::Unreadable;
    }
    // A record to read into (wall side and scale live there), with values the
    // placeholder's temperatures can be recomputed from when the file's differ.
    QUVA_DATA blank;
    blank.SetEmissivity(1.0);
    blank.SetAmbientTemp(20.0);
    placeholder.SetQUVAData(blank);
    if (!placeholder.LoadZYK(path, true, false)) {
        error = placeholder.GetLastError();
        return AnalysisRead::Unreadable;
    }
    return AnalysisRead::Read;
}

void CBaseApp::BuildTestAreaList() {
    // Runs before any ZYK file is read below, so the list is built from the files as this call
    // leaves them.
    SaveAllZyk();
    // Cleared first, so with no project, or no named inside area, the list ends up empty.
    m_TestAreaLinks.clear();
    if (!m_project)
        return;
    const std::vector<EntryAreas> entries = ReadTestAreas(*m_project);

    ForEachTestArea(entries, kInsideWall,
                    [this](const std::string& fileName, int position, double scale, long index,
                           const ROI_ELEM& roi) {
                        // An inside area without a name can never be paired, so it gets no link.
                        if (roi.GetName().empty())
                            return;
                        TestAreaLink link;
                        link.name = CappedName(roi);
                        link.insideFile = fileName;
                        link.insideFileIndex = position;
                        link.insideAreaIndex = static_cast<int>(index);
                        link.insideRect = roi.m_rect;
                        link.insideScale = scale;
                        link.kind = TestAreaLink::InsideOnly;
                        m_TestAreaLinks.push_back(link);
                    });
    // With no inside links the outside pass is skipped, and outside areas alone never fill the
    // list.
    if (m_TestAreaLinks.empty())
        return;

    ForEachTestArea(entries, kOutsideWall,
                    [this](const std::string& fileName, int position, double scale, long index,
                           const ROI_ELEM& roi) {
                        const std::string name = CappedName(roi);
                        bool matched = false;
                        // Every inside link with this name takes the outside area, so two inside
                        // areas named A1 in files 0 and 2 both become pairs with an outside A1 in
                        // file 1. A later outside area of the same name overwrites the outside
                        // fields of those pairs.
                        for (TestAreaLink& link : m_TestAreaLinks) {
                            // Only a record with an inside area can become a
                            // pair; an outside-only one would end up a pair
                            // without an inside image.
                            if (link.name != name || link.kind == TestAreaLink::OutsideOnly)
                                continue;
                            link.outsideFile = fileName;
                            link.outsideFileIndex = position;
                            link.outsideAreaIndex = static_cast<int>(index);
                            link.outsideRect = roi.m_rect;
                            link.outsideScale = scale;
                            link.kind = TestAreaLink::Pair;
                            matched = true;
                        }
                        if (matched)
                            return;
                        // A second outside area with the same name also lands here, since
                        // OutsideOnly links are passed over above, and it gets a link of its own.
                        TestAreaLink link;
                        link.name = name;
                        link.outsideFile = fileName;
                        link.outsideFileIndex = position;
                        link.outsideAreaIndex = static_cast<int>(index);
                        link.insideRect = roi.m_rect;
                        link.insideScale = scale;
                        link.kind = TestAreaLink::OutsideOnly;
                        m_TestAreaLinks.push_back(link);
                    });
}
