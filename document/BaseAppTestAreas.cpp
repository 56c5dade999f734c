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

namespace {
enum WallSide { kInsideWall = 1, kOutsideWall = 2 };

std::string CappedName(const ROI_ELEM& roi) {
    std::string name = roi.GetName();
    if (name.size() > TestAreaLink::kMaxName)
        name.resize(TestAreaLink::kMaxName);
    return name;
}

// Calls visit for every test area of every project entry on that wall side,
// with the entry's position counted from 0.
void ForEachTestArea(Project& prj, int wallSide,
                     const std::function<void(const std::string& fileName, int position,
                                              double scale, long index, const ROI_ELEM&)>& visit) {
    std::string path, fileName;
    int position = 0;
    for (bool more = prj.GetFirstFile(path, fileName); more;
         more = prj.GetNextFile(path, fileName), ++position) {
        CxImage image;
        std::string error;
        const AnalysisRead read = ReadEntryAnalysis(path, image, error);
        if (read == AnalysisRead::Unreadable)
            theApp.WriteLog("CBaseApp::BuildTestAreaList() " + error);
        if (read != AnalysisRead::Read)
            continue;
        if (wallSide == kOutsideWall ? !image.Is_ORX_ExtImage() : !image.Is_ORX_IntImage())
            continue;
        const double scale = image.GetScaleZoom();
        const long count = image.GetNumROI(ROI_TAREA);
        for (long i = 0; i < count; ++i)
            if (const ROI_ELEM* roi = image.GetROI(i, ROI_TAREA))
                visit(fileName, position, scale, i, *roi);
        image.FreeROI();
    }
}

} // namespace

AnalysisRead ReadEntryAnalysis(const std::string& path, CxImage& placeholder, std::string& error) {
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
    SaveAllZyk();
    m_TestAreaLinks.clear();
    if (!m_project)
        return;
    Project& prj = *m_project;

    ForEachTestArea(prj, kInsideWall,
                    [this](const std::string& fileName, int position, double scale, long index,
                           const ROI_ELEM& roi) {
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
    if (m_TestAreaLinks.empty())
        return;

    ForEachTestArea(prj, kOutsideWall,
                    [this](const std::string& fileName, int position, double scale, long index,
                           const ROI_ELEM& roi) {
                        const std::string name = CappedName(roi);
                        bool matched = false;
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
