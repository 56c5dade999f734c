#include "browser/BatchRun.h"

#include "app/core/BaseApp.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "document/PictureExport.h"
#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <map>

BatchTexts BatchTexts::Load() {
    BatchTexts t;
    t.visible = theApp.LoadResString(146);
    t.ok = theApp.LoadResString(147);
    t.failed = theApp.LoadResString(148);
    t.notIr = theApp.LoadResString(149);
    t.palette = theApp.LoadResString(150);
    t.paletteScale = theApp.LoadResString(151);
    return t;
}

std::string BatchSuffix(BatchTask task, int type) {
    if (task == BatchTask::Visible)
        return "_Vis.jpg";
    const std::string ext = type == 4 ? ".bmp" : type == 7 ? ".tif" : ".jpg";
    return (task == BatchTask::Palette ? "_Ir" : "_S") + ext;
}

namespace {
// The texts hold one "%s" each, for a name.
std::string WithName(const std::string& format, const std::string& name) {
    std::string out = format;
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}
} // namespace

std::string RunBatchFile(const std::string& path, const std::string& name, const BatchChoices& c,
                         const BatchTexts& t) {
    const CxFileName file(path);
    const bool thermal = file.IsThermalFile();
    const std::string base = file.GetPathName_WOExt();
    const std::string title = file.GetFileTitle();
    std::string log;
    auto result = [&](bool ok, const std::string& shown) {
        log += ok ? WithName(t.ok, shown) : t.failed;
    };
    if (c.visible) {
        if (thermal) {
            const std::string suffix = BatchSuffix(BatchTask::Visible, c.type);
            log += WithName(t.visible, name);
            result(picture_export::BatchExtractVisible(path, base + suffix, 1.0), title + suffix);
        } else {
            log += WithName(t.notIr, name);
        }
        log += "\n";
    }
    for (const BatchTask task : {BatchTask::Palette, BatchTask::PaletteScale}) {
        const bool scale = task == BatchTask::PaletteScale;
        if (!(scale ? c.paletteScale : c.palette))
            continue;
        if (thermal) {
            const std::string suffix = BatchSuffix(task, c.type);
            log += WithName(scale ? t.paletteScale : t.palette, name);
            result(picture_export::BatchApplyPalette(path, base + suffix, c.colours.data(),
                                                     &c.display, c.f, scale, c.type),
                   title + suffix);
        } else {
            log += WithName(t.notIr, name);
        }
        log += "\n";
    }
    if (c.matLab) {
        if (thermal) {
            log += WithName("Conversione formato MatLab: %s", name);
            result(picture_export::BatchExportMatLab(path, base), title);
        } else {
            log += WithName(t.notIr, name);
        }
        log += "\n";
    }
    return log;
}

std::vector<std::vector<std::size_t>> BatchGroups(const std::vector<std::string>& paths) {
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::string, std::size_t> byBase;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string base = CxFileName(paths[i]).GetPathName_WOExt();
        const auto [it, added] = byBase.emplace(base, groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

BatchRunner::~BatchRunner() {
    Join();
}

int BatchRunner::DefaultWorkers() {
    return static_cast<int>(UsableProcessors());
}

void BatchRunner::Start(std::vector<std::string> paths, std::vector<std::string> names,
                        BatchChoices choices, BatchTexts texts, int workers) {
    Join();
    m_paths = std::move(paths);
    m_names = std::move(names);
    m_choices = std::move(choices);
    m_texts = std::move(texts);
    m_groups = BatchGroups(m_paths);
    m_nextGroup = 0;
    m_results.assign(m_paths.size(), {});
    m_done.assign(m_paths.size(), 0);
    m_taken = 0;
    m_doneCount = 0;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), m_groups.size());
    for (std::size_t i = 0; i < n; ++i)
        m_threads.emplace_back(&BatchRunner::Work, this);
}

void BatchRunner::Work() {
    // Each worker carries whole files: row loops stay on it.
    ParallelRowsOnCaller ownRows;
    // The outputs' folders are flushed every few files or seconds, not after
    // every file: workers syncing folders one file at a time wait on each
    // other in the file system's journal. The bound is what a crash can undo.
    FolderFlushAtEnd folders;
    std::vector<std::pair<std::size_t, std::string>> finished;
    auto lastFlush = m_clock();
    auto flush = [&] {
        folders.Flush();
        Publish(finished);
        lastFlush = m_clock();
    };
    for (;;) {
        const std::size_t g = m_nextGroup++;
        if (g >= m_groups.size())
            break;
        for (const std::size_t k : m_groups[g]) {
            finished.emplace_back(k, RunBatchFile(m_paths[k], m_names[k], m_choices, m_texts));
            if (finished.size() >= kFlushFiles || m_clock() - lastFlush >= kFlushEvery)
                flush();
        }
    }
    flush();
}

void BatchRunner::Publish(std::vector<std::pair<std::size_t, std::string>>& finished) {
    if (finished.empty())
        return;
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [k, text] : finished) {
            m_results[k] = std::move(text);
            m_done[k] = 1;
        }
        m_doneCount += finished.size();
        last = m_doneCount == m_paths.size();
    }
    finished.clear();
    if (last)
        m_allDone.notify_all();
}

std::vector<std::pair<std::size_t, std::string>> BatchRunner::TakeReady() {
    std::vector<std::pair<std::size_t, std::string>> ready;
    std::lock_guard lock(m_mutex);
    while (m_taken < m_paths.size() && m_done[m_taken]) {
        ready.emplace_back(m_taken, std::move(m_results[m_taken]));
        ++m_taken;
    }
    return ready;
}

void BatchRunner::WaitForEnd(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    m_allDone.wait_for(lock, wait, [this] { return m_doneCount == m_paths.size(); });
}

void BatchRunner::Join() {
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
}
