#pragma once

// Frames for .svt files, which the sequence library's writer makes.

#include "platform/tsfile/TsFile.h"
#include "support/SequenceFiles.h"

namespace seqfix {

inline std::vector<TsFrame> SvtFrames(int count) {
    std::vector<TsFrame> frames(count);
    for (int f = 0; f < count; ++f) {
        frames[f].header = FrameHeader();
        frames[f].values.resize(std::size_t{kTsWidth} * kTsHeight);
        for (std::size_t i = 0; i < frames[f].values.size(); ++i)
            frames[f].values[i] = Value(f, int(i % kTsWidth));
    }
    return frames;
}

} // namespace seqfix
