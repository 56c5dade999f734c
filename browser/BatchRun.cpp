/*
 * Runs the chosen exports over a list of files on worker threads and hands back each file's log
 * text in list order. Files sharing a path without extension form one group, and one worker runs a
 * whole group, so those files never run at the same time. Workers claim groups, run RunBatchFile
 * and queue the texts in m_unflushed under m_flushMutex. Texts reach m_results through Publish
 * only after their output folders are flushed, either by a worker when TakeDue says a batch is due
 * or by the Watch thread on a timer. Callers poll TakeReady and WaitForEnd, and Join or the
 * destructor ends the run.
 */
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

// Visible output is always "_Vis.jpg" whatever the type; otherwise type 4 gives ".bmp", 7 gives
// ".tif" and any other value ".jpg", so PaletteScale with type 7 yields "_S.tif".
std::string BatchSuffix(BatchTask task, int type) {
    if (task == BatchTask::Visible)
        return "_Vis.jpg";
    const std::string ext = type == 4 ? ".bmp" : type == 7 ? ".tif" : ".jpg";
    return (task == BatchTask::Palette ? "_Ir" : "_S") + ext;
}

namespace {
// The texts hold one "%s" each, for a name.
std::string WithName(const std::string& format, const std::string& name) {
    // Only the first "%s" is replaced; a text without one comes back unchanged.
    std::string out = format;
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}
} // namespace

// Builds one file's log with one line per selected task, in the order visible, palette, palette
// with scale, MatLab. Each line is the task's text with the shown name, then the ok text naming
// the output (title plus suffix) or the failed text. A non-thermal file gets the notIr text
// instead, and nothing is run for it.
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
    // Both palette tasks share this loop and differ only in their choice flag, text, suffix and
    // scale argument.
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
            // The MatLab export gets the base path without a suffix, and its log line names the
            // title alone.
            result(picture_export::BatchExportMatLab(path, base), title);
        } else {
            log += WithName(t.notIr, name);
        }
        log += "\n";
    }
    return log;
}

// Groups appear in order of each base's first path, and each group's indices ascend: [a.jpg,
// b.jpg, a.tif] gives {0, 2} and {1}. Repeats of one path fall into one group.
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

// Join comes first, so an earlier run's threads have ended before its members are overwritten.
void BatchRunner::Start(std::vector<std::string> paths, std::vector<std::string> names,
                        BatchChoices choices, BatchTexts texts, int workers) {
    Join();
    m_paths = std::move(paths);
    m_names = std::move(names);
    m_choices = std::move(choices);
    m_texts = std::move(texts);
    m_groups = BatchGroups(m_paths);
    m_nextGroup = 0;
    // m_taken is the next index TakeReady will hand out.
    m_results.assign(m_paths.size(), {});
    m_done.assign(m_paths.size(), 0);
    m_taken = 0;
    m_doneCount = 0;
    m_unflushed = {};
    m_lastFlush = m_clock();
    m_stopWatch = false;
    // Workers are clamped to at least one and at most one per group: 8 requested with 3 groups
    // starts 3. With no paths, no thread or watcher starts, and WaitForEnd returns at once because
    // 0 of 0 are done.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), m_groups.size());
    for (std::size_t i = 0; i < n; ++i)
        m_threads.emplace_back(&BatchRunner::Work, this);
    if (n > 0)
        m_watcher = std::thread(&BatchRunner::Watch, this);
}

void BatchRunner::Work() {
    // Each worker carries whole files: row loops stay on it.
    ParallelRowsOnCaller ownRows;
    // The outputs' folders are flushed every few files or seconds, not after
    // every file: workers syncing folders one file at a time wait on each
    // other in the file system's journal. The bound is what a crash can undo.
    FolderFlushAtEnd folders;
    for (;;) {
        // Groups are claimed in increasing order until the index passes the end.
        const std::size_t g = m_nextGroup++;
        if (g >= m_groups.size())
            break;
        for (const std::size_t k : m_groups[g]) {
            std::string text = RunBatchFile(m_paths[k], m_names[k], m_choices, m_texts);
            // The text and the folders this worker wrote to join the shared pending batch, each
            // folder kept once. Flush then runs outside the lock, so one worker's folder sync does
            // not hold up the others.
            Unflushed due;
            {
                std::lock_guard lock(m_flushMutex);
                m_unflushed.files.emplace_back(k, std::move(text));
                for (std::string& folder : folders.Take())
                    if (std::find(m_unflushed.folders.begin(), m_unflushed.folders.end(), folder) ==
                        m_unflushed.folders.end())
                        m_unflushed.folders.push_back(std::move(folder));
                due = TakeDue(false);
            }
            Flush(std::move(due));
        }
    }
    // The worker forces out whatever is still pending, other workers' files included, so nothing
    // waits for a timer after the last group.
    Unflushed rest;
    {
        std::lock_guard lock(m_flushMutex);
        rest = TakeDue(true);
    }
    Flush(std::move(rest));
}

void BatchRunner::Watch() {
    // A long file holds up no file finished before it beyond kFlushEvery
    // (and a look): the worker inside it cannot flush them.
    std::unique_lock lock(m_flushMutex);
    while (!m_stopWatch) {
        m_watchWake.wait_for(lock, kWatchEvery, [this] { return m_stopWatch; });
        // Flushing happens with the lock dropped, so workers can keep queueing; the loop ends once
        // Join sets m_stopWatch.
        Unflushed due = TakeDue(false);
        if (due.files.empty())
            continue;
        lock.unlock();
        Flush(std::move(due));
        lock.lock();
    }
}

// The caller must hold m_flushMutex. Unless forced, a batch is due only when kFlushFiles texts are
// pending or kFlushEvery has passed since the last flush; a due batch is taken whole and the
// pending state is reset.
BatchRunner::Unflushed BatchRunner::TakeDue(bool force) {
    if (m_unflushed.files.empty())
        return {};
    if (!force && m_unflushed.files.size() < kFlushFiles && m_clock() - m_lastFlush < kFlushEvery)
        return {};
    return std::exchange(m_unflushed, {});
}

void BatchRunner::Flush(Unflushed batch) {
    if (batch.files.empty())
        return;
    // Folders are synced before publishing, so a file reported done already has its folder entry
    // flushed; m_lastFlush is set after the sync.
    FlushFolders(batch.folders);
    {
        std::lock_guard lock(m_flushMutex);
        m_lastFlush = m_clock();
    }
    Publish(batch.files);
}

// Texts are stored and marked done under m_mutex. m_allDone is notified only when the count
// reaches the total, and the caller's vector is cleared.
void BatchRunner::Publish(Results& finished) {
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

// Only the unbroken run of finished files from m_taken is returned, which keeps input order. With
// 0, 1 and 3 done and m_taken at 0, it returns 0 and 1 and stops at 2; 3 is returned later. Texts
// are moved out.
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

// Workers are joined first because each forces its final flush. The stop flag is set under
// m_flushMutex so the watcher's wait predicate sees it.
void BatchRunner::Join() {
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
    if (m_watcher.joinable()) {
        {
            std::lock_guard lock(m_flushMutex);
            m_stopWatch = true;
        }
        m_watchWake.notify_all();
        m_watcher.join();
    }
}
