/*
 * EnsureApp creates one QApplication on the offscreen platform before any widget exists, Dir
 * writes the text and RTF logs once into a temporary folder, and PlainText builds the reference
 * string once, so none of this setup is timed. Each timed iteration empties its widget or the
 * dialog's log first, then fills it again. The goal macros compare both reads against
 * BM_SetPlainText.
 */
#include "BenchGoal.h"
#include "energy/AuditLogFiles.h"
#include "energy/CDlgOrxDB.h"

#include "BenchTempDir.h"

#include <QApplication>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Reading a 10,000-line log file into the audit window, as text and as rich
// text of the same lines. Target: within 3x of QTextEdit::setPlainText of
// that text in the same run.
namespace {
namespace fs = std::filesystem;

constexpr int kLines = 10000;

void EnsureApp() {
    // Static, since QApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "orx_bench_energy";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Set before the QApplication is built, so no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

std::string Line(int i) {
    return ">> Area Test [TA" + std::to_string(i) + "] Outside file [out.eir] Inside file [in.eir]";
}

const fs::path& Dir() {
    static const fs::path dir = [] {
        // Removed at the program's end.
        static const BenchTempDir folder("orx_bench_energy_log");
        const fs::path& d = folder.Path();
        std::ofstream text(d / "log.txt", std::ios::binary);
        std::ofstream rtf(d / "log.rtf", std::ios::binary);
        // Colour 1 is blue; every line is written blue and bold through \cf1\b.
        rtf << "{\\rtf1\\ansi\\ansicpg1252{\\colortbl ;\\red0\\green0\\blue255;}\n";
        for (int i = 0; i < kLines; ++i) {
            // The text file uses CRLF endings, the reference string plain newlines.
            text << Line(i) << "\r\n";
            rtf << "\\cf1\\b " << Line(i) << "\\par\n";
        }
        rtf << "}";
        return d;
    }();
    return dir;
}

QString PlainText() {
    static const QString text = [] {
        std::string all;
        for (int i = 0; i < kLines; ++i)
            all += Line(i) + "\n";
        return QString::fromStdString(all);
    }();
    return text;
}

void BM_SetPlainText(benchmark::State& state) {
    EnsureApp();
    QTextEdit edit;
    for (auto _ : state) {
        edit.clear();
        edit.setPlainText(PlainText());
    }
}
BENCHMARK(BM_SetPlainText)->Unit(benchmark::kMillisecond);

void ReadInto(benchmark::State& state, const char* file) {
    EnsureApp();
    CDlgOrxDB dlg;
    const std::string path = (Dir() / file).string();
    std::string error;
    for (auto _ : state) {
        // Cleared each iteration so the log does not grow across iterations.
        dlg.ClearLog();
        if (!audit_log_files::ReadLogFile(path, dlg.Log(), error))
            state.SkipWithError(error.c_str());
    }
}

void BM_ReadTextLog(benchmark::State& state) {
    ReadInto(state, "log.txt");
}
BENCHMARK(BM_ReadTextLog)->Unit(benchmark::kMillisecond);

void BM_ReadRtfLog(benchmark::State& state) {
    ReadInto(state, "log.rtf");
}
BENCHMARK(BM_ReadRtfLog)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("BM_ReadTextLog", "BM_SetPlainText", 3.0);
BENCH_GOAL_AT_MOST("BM_ReadRtfLog", "BM_SetPlainText", 3.0);

} // namespace
