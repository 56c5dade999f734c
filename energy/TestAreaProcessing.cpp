/*
 * Runs the test-area analysis over the project and writes its audit log. ProcessTestAreas saves
 * the open analyses and scans the project's thermal images for test areas. An outside pass then
 * makes one orxGrid per outside test area, and an inside pass matches inside test areas to those
 * grids by name and computes them; the results go back into each image's ROIs, which are saved. It
 * then averages the valid grids' U values per wall in theApp.m_Pareti. ProcessSummary logs each
 * grid and the area-weighted transmittance against the climate-zone limits, reading the grids and
 * ValidTACount that ProcessTestAreas leaves in theApp. Loading and saving run on a small pool of
 * worker threads while the caller computes.
 */
#include "energy/TestAreaProcessing.h"

#include "app/core/BaseApp.h"
#include "app/imaging/CxFileName.h"
#include "document/AnalysisKeeper.h"
#include "document/Project.h"
#include "document/TestAreaFiles.h"
#include "energy/model/orxGrid.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ParallelRows.h"
#include "platform/thalix/roi/RoiElem.h"
#include "platform/thalix/zyk/ZykFile.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::string S(unsigned id) {
    return theApp.LoadResString(id);
}

const std::string kDashes(67, '-');
constexpr unsigned kChangedMeanwhile = 63581;

struct Zone {
    const char* name;
    double wall;
    double window;
};
// Wall and window limits per climate zone, looked up by the project's upper-cased zone name; an
// unknown zone uses the first row.
constexpr Zone kZones[] = {{"A", 0.72, 5.0}, {"B", 0.54, 3.6}, {"C", 0.46, 3.0},
                           {"D", 0.40, 2.8}, {"E", 0.37, 2.5}, {"F", 0.35, 2.2}};

// localtime_r fills the caller's struct rather than a shared one.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

} // namespace

// m_clock supplies the log header's timestamp; it starts as LocalNow.
TestAreaProcessing::TestAreaProcessing(AuditLog* log) : m_log(log), m_clock(LocalNow) {}

// Copies the grid's computed values into the ROI, so they are written with the image's analysis
// file.
void TestAreaProcessing::StoreGridResults(const orxGridData& d, ROI_ELEM& roi) {
    roi.m_wallId = d.WallId;
    roi.m_listIndex = d.ListIndex;
    roi.m_status = d.Status;
    roi.m_tae = d.Tae;
    roi.m_tai = d.Tai;
    roi.m_twi = d.Twi;
    roi.m_twe = d.Twe;
    roi.m_hi = d.Hi;
    roi.m_he = d.He;
    roi.m_ks = d.KS;
    roi.m_um = d.Um;
    roi.m_dispersion = d.Dispersion;
    roi.m_hc = d.Hc;
}

// Reports a skipped file in red in the audit log and also in the application log.
void TestAreaProcessing::Skipped(const std::string& path, const std::string& reason) {
    PrintLog(false, AuditLog::kRed, S(8305), path.c_str(), reason.c_str());
    theApp.WriteLog("CDlgOrxDB::ProcessTestAreas() skipped " + path + ": " + reason);
}

// Walks the project's files in order, keeping thermal images whose analysis reads, that hold at
// least one test area and that are marked outside or inside. position counts every project file,
// thermal or not, and later becomes the grid's ListIndex. GetFirstFile must come before
// GetNextFile. A missing project gives an empty list.
std::vector<TestAreaProcessing::Entry> TestAreaProcessing::ScanProject() {
    std::vector<Entry> entries;
    if (!theApp.m_project)
        return entries;
    Project& prj = *theApp.m_project;
    const int count = prj.GetFileCount();
    std::string path, fileName;
    for (int position = 0; position < count; ++position) {
        const bool found =
            position == 0 ? prj.GetFirstFile(path, fileName) : prj.GetNextFile(path, fileName);
        if (!found || !CxFileName(path).IsThermalExt())
            continue;
        CxImage analysis;
        std::string error;
        // Each image listed here is read by the window's rule before the
        // run takes anything from it.
        switch (ReadAnalysisCandidate(path, analysis, error)) {
        case AnalysisRead::NoAnalysis:
            continue;
        case AnalysisRead::Unreadable:
            Skipped(path, error);
            continue;
        case AnalysisRead::Read:
            break;
        }
        const long areas = analysis.GetNumROI(ROI_TAREA);
        const bool outside = analysis.Is_ORX_ExtImage();
        const bool inside = analysis.Is_ORX_IntImage();
        if (areas > 0 && (outside || inside))
            entries.push_back({position, path, fileName, outside, inside, areas});
    }
    return entries;
}

namespace {

// A few threads kept for the whole run, for loads and writes in turn: a
// thread made per image costs about as much as reading it. One per usable
// processor besides the caller's, at most four; with none (one processor),
// every job runs on the caller when given.
class RunWorkers {
public:
    // n is the number of usable processors minus one, capped at four: 1 processor gives 0 threads,
    // 3 give 2, 8 give 4. A thread that fails to start ends the loop, and those already made do
    // the work.
    RunWorkers() {
        const unsigned n = std::clamp(UsableProcessors(), 1u, 5u) - 1;
        try {
            for (unsigned i = 0; i < n; ++i)
                m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads (or none) to be had: those made do the work.
        }
    }
    // Sets stop under the lock so no waiting worker misses it, then joins them all. Workers leave
    // only when stop is set and the queue is empty, so queued jobs still run.
    ~RunWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    RunWorkers(const RunWorkers&) = delete;
    RunWorkers& operator=(const RunWorkers&) = delete;

    // How many jobs may be under way at once.
    std::size_t Width() const { return std::max<std::size_t>(m_threads.size(), 1); }

    // With no threads the task runs here and its future is ready on return. Otherwise the
    // move-only packaged_task is held by a shared_ptr, so the std::function that queues it can be
    // copied.
    template <class Result> std::future<Result> Run(std::packaged_task<Result()> task) {
        std::future<Result> done = task.get_future();
        if (m_threads.empty()) {
            task();
            return done;
        }
        {
            std::lock_guard lock(m_mutex);
            m_jobs.emplace_back(
                [t = std::make_shared<std::packaged_task<Result()>>(std::move(task))] { (*t)(); });
        }
        m_wake.notify_one();
        return done;
    }

private:
    // Waits for a job or for stop; jobs are taken in arrival order and run outside the lock.
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Writes analysis files on worker threads while the next image decodes; a
// file's image goes with it and is freed there. Outcomes are kept per file
// so the log can name failures in file order.
class AnalysisWriters {
public:
    // One error slot per file, sized up front and never resized, so each job writes only its own
    // slot without a lock; at most Width writes are in flight.
    AnalysisWriters(RunWorkers& workers, std::size_t files)
        : m_workers(workers), m_errors(files), m_limit(workers.Width()) {}
    ~AnalysisWriters() { Wait(); }

    // seen: the analysis file as the run read it. One that another window
    // changed meanwhile is kept (no question can be asked from here).
    void Save(std::size_t file, std::unique_ptr<CxImage> image, std::string path,
              std::optional<analysis_keeper::Bytes> seen) {
        // Waits on the oldest write until fewer than m_limit are pending, which bounds how many
        // decoded images queued writes hold.
        while (m_pending.size() >= m_limit) {
            m_pending.front().get();
            m_pending.pop_front();
        }
        auto job = [this, file, image = std::move(image), path = std::move(path),
                    seen = std::move(seen)]() mutable {
            std::vector<std::uint8_t> analysis;
            // Serializes the analysis first, then frees the image before the disk write, so its
            // memory is released early.
            if (!image->GetZYKBytes(analysis)) {
                m_errors[file] = image->GetLastError();
                return;
            }
            image.reset();
            analysis_keeper::Request request;
            request.zyk = ZykPathFor(path);
            request.imageName = CxFileName(path).GetFileName();
            request.analysis = analysis;
            request.seen = std::move(seen);
            // ask is false: a file that changed since it was read is declined and kept, and the
            // file gets the text read into m_changedMeanwhile.
            request.ask = false;
            std::string error;
            switch (analysis_keeper::Write(request, error)) {
            case analysis_keeper::Outcome::Written:
                break;
            case analysis_keeper::Outcome::Declined:
                m_errors[file] = m_changedMeanwhile;
                break;
            case analysis_keeper::Outcome::Failed:
                m_errors[file] = error;
                break;
            }
        };
        m_pending.push_back(m_workers.Run(std::packaged_task<void()>(std::move(job))));
    }
    // Waits for every write; then the error of each file (empty when written).
    const std::vector<std::string>& Wait() {
        for (auto& f : m_pending)
            f.get();
        m_pending.clear();
        return m_errors;
    }

private:
    // Read here: the workers have no language of their own.
    const std::string m_changedMeanwhile = S(kChangedMeanwhile);
    RunWorkers& m_workers;
    std::vector<std::string> m_errors;
    std::size_t m_limit;
    std::deque<std::future<void>> m_pending;
};

// Loads the pass's images a few ahead on worker threads while the caller
// computes: reading them is most of the run.
class ImagesAhead {
public:
    // Keeps one future per started load in m_pending, in path order.
    ImagesAhead(RunWorkers& workers, std::vector<std::string> paths)
        : m_workers(workers), m_paths(std::move(paths)), m_limit(workers.Width()) {}

    // The image of path at (taken in order), or null with the reason.
    // seen: the analysis file as the load read it, just before the image took it.
    std::unique_ptr<CxImage> Take(std::size_t at, std::string& error,
                                  std::optional<analysis_keeper::Bytes>& seen) {
        // Starts loads up to Width past the one asked for: with width 2, taking index 0 starts
        // loads 0 and 1, and taking 1 starts 2. The front future is taken as index at, so Take
        // must be called for 0, 1, 2 in turn.
        for (; m_next < m_paths.size() && m_next < at + m_limit; ++m_next)
            m_pending.push_back(m_workers.Run(
                std::packaged_task<Loaded()>([path = m_paths[m_next]] { return Load(path); })));
        Loaded got = m_pending.front().get();
        m_pending.pop_front();
        error = std::move(got.error);
        seen = std::move(got.seen);
        return std::move(got.image);
    }

private:
    struct Loaded {
        std::unique_ptr<CxImage> image;
        std::string error;
        std::optional<analysis_keeper::Bytes> seen;
    };
    // Reads the image, records the analysis file's bytes, then loads the analysis into the image.
    // A failure at either load gives a null image with the image's last error.
    static Loaded Load(const std::string& path) {
        // Each load is a job of its own: its rows stay on its thread.
        ParallelRowsOnCaller serial;
        Loaded r{std::make_unique<CxImage>(), {}, {}};
        CxImage& image = *r.image;
        if (image.Load(path, CxFileName(path).GetTypeFromExt())) {
            image.SetTypeFile(0);
            // The bytes are read just before LoadZYK, so the write can tell whether the file
            // changed after this load.
            r.seen = analysis_keeper::ReadFile(ZykPathFor(path));
            if (image.LoadZYK(path, false, false))
                return r;
        }
        r.error = image.GetLastError();
        r.image.reset();
        return r;
    }

    RunWorkers& m_workers;
    std::vector<std::string> m_paths;
    std::size_t m_limit, m_next = 0;
    std::deque<std::future<Loaded>> m_pending;
};

} // namespace

// Outside pass: every test area of an outside image becomes a new grid carrying the image's
// project position and file name. Inside pass: each named test area of an inside image fills every
// grid whose TAName matches, sets ListIndex to that grid's own index, and computes it. Images that
// fed a grid are saved; errors are logged after all writes end, in file order, a read error before
// a write error.
void TestAreaProcessing::RunPass(Pass pass, const std::vector<Entry>& entries) {
    auto& grids = theApp.m_orxGrids;
    std::vector<const Entry*> candidates;
    std::size_t areasTotal = 0;
    for (const Entry& e : entries)
        if (pass == Pass::Outside ? e.outside : e.inside) {
            candidates.push_back(&e);
            areasTotal += static_cast<std::size_t>(e.areas);
        }
    // A grid holds its pixels: growing the list would copy them all.
    if (pass == Pass::Outside)
        grids.reserve(grids.size() + areasTotal);

    std::vector<std::string> readErrors(candidates.size());
    // workers is declared before writers and ahead, so it outlives both, which hold a reference to
    // it.
    RunWorkers workers;
    AnalysisWriters writers(workers, candidates.size());
    std::vector<std::string> paths;
    for (const Entry* c : candidates)
        paths.push_back(c->path);
    ImagesAhead ahead(workers, std::move(paths));
    for (std::size_t at = 0; at < candidates.size(); ++at) {
        const Entry& c = *candidates[at];
        std::optional<analysis_keeper::Bytes> seen;
        // A null image leaves its reason in readErrors[at] for the log at the end.
        std::unique_ptr<CxImage> image = ahead.Take(at, readErrors[at], seen);
        if (!image)
            continue;
        bool taken = false;
        const long areas = image->GetNumROI(ROI_TAREA);
        for (long i = 0; i < areas; ++i) {
            ROI_ELEM* roi = image->GetROI(i, ROI_TAREA);
            if (!roi)
                continue;
            if (pass == Pass::Outside) {
                orxGrid& grid = grids.emplace_back();
                grid.m_data.ListIndex = c.position;
                grid.m_data.OutFile = c.fileName;
                (void)grid.SetOutside(*image, *roi);
                StoreGridResults(grid.m_data, *roi);
                taken = true;
                continue;
            }
            const std::string name = roi->GetName();
            if (name.empty())
                continue;
            // One inside area can feed several grids with the same name; each one is computed and
            // stored into the same ROI, so the last match is what the ROI keeps.
            for (std::size_t k = 0; k < grids.size(); ++k) {
                orxGrid& grid = grids[k];
                if (grid.m_data.TAName != name)
                    continue;
                grid.m_data.ListIndex = static_cast<int>(k);
                grid.m_data.InFile = c.fileName;
                (void)grid.SetInside(*image, *roi);
                grid.Compute();
                StoreGridResults(grid.m_data, *roi);
                taken = true;
            }
        }
        // An image with no area taken is dropped without being written.
        if (taken)
            writers.Save(at, std::move(image), c.path, std::move(seen));
    }
    const std::vector<std::string>& writeErrors = writers.Wait();
    for (std::size_t at = 0; at < candidates.size(); ++at) {
        if (!readErrors[at].empty())
            Skipped(candidates[at]->path, readErrors[at]);
        else if (!writeErrors[at].empty())
            Skipped(candidates[at]->path, writeErrors[at]);
    }
}

// Earlier grids are released and cleared before scanning. With no outside grid the run clears the
// wall results and ValidTACount and stops. Otherwise, after the inside pass, only grids with three
// sides, no error flag and a positive wall id count; each wall's orx_U becomes the mean Um of its
// grids, so Um 0.4 and 0.6 on one wall give orx_U 0.5 with orx_numTA 2.
void TestAreaProcessing::ProcessTestAreas() {
    // What the user sees in the open documents of the project is what the
    // run reads, metre scale or not.
    theApp.SaveAllZyk(2, true);

    const std::tm t = m_clock();
    // The header is a resource text with day/month/year - hour:min:sec between lines of dashes;
    // tm_mon counts from 0 and tm_year from 1900, and the fields are not zero-padded.
    PrintLog(true, AuditLog::kBlack, kDashes + "\n%s %d/%d/%d - %d:%d:%d\n" + kDashes + "\n",
             S(717).c_str(), t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min,
             t.tm_sec);

    for (orxGrid& grid : theApp.m_orxGrids)
        grid.Release();
    theApp.m_orxGrids.clear();

    const std::vector<Entry> entries = ScanProject();
    RunPass(Pass::Outside, entries);
    if (theApp.m_orxGrids.empty()) {
        PrintLog(true, AuditLog::kRed, S(718));
        theApp.m_bOrxResults = false;
        // The summary that follows must not report the previous run.
        theApp.m_Progetto.ValidTACount = 0;
        for (ParetiRecord& wall : theApp.m_Pareti) {
            wall.orx_U = 0;
            wall.orx_numTA = 0;
        }
        return;
    }
    RunPass(Pass::Inside, entries);

    for (ParetiRecord& wall : theApp.m_Pareti) {
        wall.orx_U = 0;
        wall.orx_numTA = 0;
    }
    int valid = 0;
    for (const orxGrid& grid : theApp.m_orxGrids) {
        const orxGridData& d = grid.m_data;
        if (d.Sides != 3 || d.ErrorFlag || d.WallId <= 0)
            continue;
        ++valid;
        for (ParetiRecord& wall : theApp.m_Pareti)
            if (wall.id_parete == d.WallId) {
                wall.orx_U += d.Um;
                wall.orx_numTA += 1;
            }
    }
    theApp.m_Progetto.ValidTACount = valid;
    // m_bOrxResults is set true only when at least one wall received a valid grid.
    if (valid == 0) {
        theApp.m_bOrxResults = false;
        return;
    }
    bool divided = false;
    for (ParetiRecord& wall : theApp.m_Pareti)
        if (wall.orx_numTA > 0) {
            wall.orx_U /= wall.orx_numTA;
            divided = true;
        }
    if (divided)
        theApp.m_bOrxResults = true;
}

// Logs the file names and, with detail, the areas; a side count other than 3 adds a note and ends
// the entry there. With 3 sides it adds temperatures, height, the cell grid when detail is set,
// the U values, and a status line, green for status 0 or 1 and red above.
void TestAreaProcessing::LogTestArea(const orxGridData& d, bool detail) {
    PrintLog(true, AuditLog::kBlack, "\n>> TEST AREA [%s]\n", d.TAName.c_str());
    std::string block = FormatChecked(S(734), d.OutFile.c_str(), d.InFile.c_str());
    if (detail)
        block += FormatChecked(S(735), d.AreaOut, d.AreaIn);
    if (d.Sides < 3)
        block += FormatChecked(S(736), static_cast<int>(d.Sides)) + "\n";
    if (d.Sides > 3)
        block += FormatChecked(S(737), static_cast<int>(d.Sides)) + "\n";
    if (d.Sides != 3) {
        PrintLog(false, AuditLog::kDarkBlue, "%s", block.c_str());
        return;
    }
    block += FormatChecked(S(738), d.Tai);
    block += FormatChecked(S(739), d.Twi, d.EmisIn);
    block += FormatChecked(S(740), d.Twe, d.EmisOut);
    block += FormatChecked(S(741), d.Tae);
    block += FormatChecked(S(742), d.WallHeight);
    if (detail) {
        block += FormatChecked(S(743), d.Hc);
        block += FormatChecked(S(744), d.KS);
        block += FormatChecked(S(745), d.Dispersion);
        block += FormatChecked(S(746), d.CellsX, d.CellsY);
        block += FormatChecked(S(747));
        // Cells are stored row by row, so cell (j, i) is at i*CellsX+j, and an index past Cells
        // prints a default cell. Labels count from 1: the second cell of the first row reads 2,1.
        for (int i = 0; i < d.CellsY; ++i) {
            for (int j = 0; j < d.CellsX; ++j) {
                const std::size_t at = static_cast<std::size_t>(i) * d.CellsX + j;
                const orxGridCell cell = at < d.Cells.size() ? d.Cells[at] : orxGridCell{};
                block += FormatPrintf("%d,%d: [%.1f, %.1f] ", j + 1, i + 1, cell.TIn, cell.TOut);
            }
            block += "\n";
        }
    }
    block += FormatChecked(S(748), d.Um, d.Ugrid);
    PrintLog(false, AuditLog::kDarkBlue, "%s", block.c_str());

    const std::string status = theApp.GetProcessStatusText(d.Status);
    if (d.Status <= 1)
        PrintLog(true, AuditLog::kDarkGreen, "%s\n", status.c_str());
    else
        PrintLog(true, AuditLog::kRed, "%s\n\n", status.c_str());
}

// Logs every grid, then the summary; it stops early in red when no grid was valid. A wall with at
// least one valid grid takes its mean measured U as its trasmittanza before the weighting, while
// windows keep theirs.
void TestAreaProcessing::ProcessSummary(bool detail) {
    for (const orxGrid& grid : theApp.m_orxGrids)
        LogTestArea(grid.m_data, detail);

    Progetto& prj = theApp.m_Progetto;
    if (prj.ValidTACount == 0) {
        PrintLog(true, AuditLog::kRed, S(719));
        theApp.m_bOrxResults = false;
        return;
    }

    // The zone is compared upper-cased, so "e" matches E; an unknown or empty zone falls back to
    // the first row, and a red note is logged with the results.
    std::string zone = prj.com_zonaclima;
    std::transform(zone.begin(), zone.end(), zone.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const Zone* limits = nullptr;
    for (const Zone& z : kZones)
        if (zone == z.name)
            limits = &z;
    const bool replaced = limits == nullptr;
    if (replaced)
        limits = &kZones[0];
    prj.WallLimit = limits->wall;
    prj.WindowLimit = limits->window;
    // su sums U times surface, sl sums limit times surface and s sums the surfaces; a wall of 10
    // at 0.5 and a window of 2 at 3.0 give Ug = (5 + 6) / 12, about 0.92.
    double su = 0, sl = 0, s = 0;

    if (!theApp.m_Pareti.empty()) {
        std::string text = S(720);
        for (ParetiRecord& wall : theApp.m_Pareti) {
            text += FormatPrintf("ID: %d ", wall.id_parete);
            text += FormatPrintf("%s ", wall.descrizione.c_str());
            text += FormatChecked(S(721), wall.trasmittanza);
            text += FormatChecked(S(722), wall.orx_U, wall.orx_numTA);
            text += FormatChecked(S(723), wall.superficie);
            // This writes the measured value into the wall record in theApp, so it stays there
            // after the log.
            if (wall.orx_numTA > 0)
                wall.trasmittanza = wall.orx_U;
            su += wall.trasmittanza * wall.superficie;
            sl += prj.WallLimit * wall.superficie;
            s += wall.superficie;
        }
        PrintLog(true, AuditLog::kBlack, "%s", text.c_str());
    } else {
        PrintLog(true, AuditLog::kRed, S(724));
    }

    if (!theApp.m_Finestre.empty()) {
        std::string text = S(725);
        for (const FinestreRecord& window : theApp.m_Finestre) {
            text += FormatPrintf("ID: %d ", window.id_finestra);
            text += FormatPrintf("%s ", window.descrizione.c_str());
            text += FormatChecked(S(726), window.trasmittanza);
            text += FormatChecked(S(727), window.superficie);
            su += window.trasmittanza * window.superficie;
            sl += prj.WindowLimit * window.superficie;
            s += window.superficie;
        }
        PrintLog(true, AuditLog::kBlack, "%s", text.c_str());
    }

    // With zero total surface nothing is divided, and Ug, Uglim, UgRatio and TotalSurface keep
    // their previous values.
    if (s > 0) {
        if (replaced)
            PrintLog(true, AuditLog::kRed, S(728));
        prj.Ug = su / s;
        prj.Uglim = sl / s;
        prj.UgRatio = prj.Ug / prj.Uglim;
        prj.TotalSurface = s;
        std::string text = S(729);
        text += FormatChecked(S(730), prj.Ug, limits->name, prj.Uglim, s);
        text += FormatChecked(S(731), prj.UgRatio);
        PrintLog(true, AuditLog::kBlack, "%s", text.c_str());
    }

    // Lists each grid whose status is above 1, with its name, files and status text.
    PrintLog(true, AuditLog::kBlack, S(732));
    for (const orxGrid& grid : theApp.m_orxGrids) {
        const orxGridData& d = grid.m_data;
        if (d.Status <= 1)
            continue;
        std::string text =
            FormatChecked(S(733), d.TAName.c_str(), d.OutFile.c_str(), d.InFile.c_str());
        text += FormatPrintf("--> %s\n", theApp.GetProcessStatusText(d.Status).c_str());
        PrintLog(true, AuditLog::kRed, "%s", text.c_str());
    }
    PrintLog(true, AuditLog::kBlack, "\n" + kDashes + "\n");
}
