#pragma once

// Test videos made by ffmpeg: every frame is a flat grey whose level is
// twice its frame number, so a picture tells which frame it is.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <string>

namespace vidfix {

// frames frames at fps of width x height; codec as ffmpeg names it, with
// extra output options (a key frame interval, say).
inline bool MakeGreyVideo(const std::string& path, int frames, int fps = 25, int width = 320,
                          int height = 240, const QString& codec = "mjpeg",
                          const QStringList& extra = {}) {
    QProcess p;
    QStringList args = {"-v",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        QString("color=c=black:s=%1x%2:r=%3").arg(width).arg(height).arg(fps),
                        "-vf",
                        "format=rgb24,geq=r='N*2':g='N*2':b='N*2'",
                        "-frames:v",
                        QString::number(frames),
                        "-c:v",
                        codec,
                        "-q:v",
                        "2"};
    args += extra;
    args << QString::fromStdString(path);
    p.start("ffmpeg", args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The frame a grey level shows; -1 for a level between frames.
inline int FrameOfGrey(int level) {
    const int frame = int(std::lround(level / 2.0));
    return std::abs(level - 2 * frame) <= 1 ? frame : -1;
}

} // namespace vidfix
