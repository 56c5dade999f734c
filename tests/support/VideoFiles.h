#pragma once

// Test videos made by ffmpeg: every frame is a flat grey whose level is
// twice its frame number, so a picture tells which frame it is.

#include "support/RunProgram.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vidfix {

// frames frames at fps of width x height; codec as ffmpeg names it, with
// extra output options (a key frame interval, say). A failure says how
// ffmpeg ended.
inline testing::AssertionResult MakeGreyVideo(const std::string& path, int frames, int fps = 25,
                                              int width = 320, int height = 240,
                                              const QString& codec = "mjpeg",
                                              const QStringList& extra = {}) {
    std::vector<std::string> args = {"ffmpeg",
                                     "-v",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "color=c=black:s=" + std::to_string(width) + "x" +
                                         std::to_string(height) + ":r=" + std::to_string(fps),
                                     "-vf",
                                     "format=rgb24,geq=r='N*2':g='N*2':b='N*2'",
                                     "-frames:v",
                                     std::to_string(frames),
                                     "-c:v",
                                     codec.toStdString(),
                                     "-q:v",
                                     "2"};
    for (const QString& e : extra)
        args.push_back(e.toStdString());
    args.push_back(path);
    const ProgramRun run = RunProgram(args);
    if (run.Ok())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "ffmpeg making " << path << ": " << run.Failure();
}

// The frame a grey level shows; -1 for a level between frames.
inline int FrameOfGrey(int level) {
    const int frame = int(std::lround(level / 2.0));
    return std::abs(level - 2 * frame) <= 1 ? frame : -1;
}

} // namespace vidfix
