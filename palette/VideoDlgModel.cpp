/*
 * Reads the document's play state, frame counters and export progress into a model, SVT documents
 * checked before AVI ones. A switch on the resulting state then sets the enabling flags and
 * colour, and the clock and slider are derived from index, count and interval. HoldStep scales the
 * hold timer's stride with holding time.
 */
#include "palette/VideoDlgModel.h"

#include "app/core/CFileName.h"
#include "document/CQuvaDoc.h"

#include <cstdio>

VideoDlgModel VideoDlgModel::From(const CQuvaDoc* doc) {
    VideoDlgModel m;
    if (doc != nullptr && doc->IsSVT()) {
        const CSvtReader& r = doc->SvtReader();
        const bool playing = r.IsPlayState();
        m.state = playing ? kPlaying : kPaused;
        m.index = r.GetCurrentFrame();
        m.count = r.GetFrameCount();
        m.interval = r.GetFrameInterval();
        m.exportEnabled = true;
        m.saveEnabled = true;
        m.exportPressed = doc->IsAviExportOn();
        if (doc->IsAviExportOn()) {
            char text[600];
            std::snprintf(text, sizeof text, "EXP: %s - %d frame",
                          CFileName(doc->GetExportPath()).GetFileName().c_str(),
                          doc->GetExportFrames());
            m.status = text;
        } else {
            m.status = playing ? "PLAY" : "PAUSE";
        }
        m.caption = "Video IR (" + doc->GetFileName() + ")";
    } else if (doc != nullptr && doc->IsAVI()) {
        const CAviGraph& g = doc->AviGraph();
        const bool playing = g.IsRunning();
        m.state = playing ? kPlaying : kPaused;
        m.index = int(g.GetPosition());
        // The stop position is the last frame's index, so the count is one more.
        m.count = int(g.GetStopPosition()) + 1;
        m.interval = g.GetFrameInterval();
        m.saveEnabled = true;
        m.status = playing ? "PLAY" : "PAUSE";
        m.caption = "Video (" + doc->GetFileName() + ")";
    }
    switch (m.state) {
    case kPlaying:
        m.playEnabled = m.sliderEnabled = m.showPause = true;
        m.colour = kPlayingColour;
        break;
    case kPaused:
        m.stepEnabled = m.playEnabled = m.sliderEnabled = true;
        m.colour = kPausedColour;
        break;
    // Reached with no document or an unsupported one; counters and export flags are reset whatever
    // was read before.
    default:
        m.index = -1;
        m.count = m.interval = 0;
        m.exportEnabled = m.saveEnabled = false;
        m.colour = kNoneColour;
        break;
    }
    // Integer arithmetic, as the clock shows whole seconds.
    m.clockSeconds = m.index > 0 ? int(std::int64_t(m.interval) * m.index / 1000) : 0;
    // Frame 50 of 101 stands at 50 / 100 * 100 = 50.
    m.sliderPos = m.count >= 2 ? int(float(m.index) / float(m.count - 1) * 100.0f) : 0;
    return m;
}

int VideoDlgModel::HoldStep(double e, int interval) {
    if (interval <= 0)
        return 1;
    // Held 1600 ms at a 40 ms interval: k = 3, 100 / 40 * 3 = 7.5, so 7 frames a tick; slow videos
    // fall back to at least 1.
    const int k = e > 3000 ? 5 : e > 2000 ? 4 : e > 1500 ? 3 : e > 1000 ? 2 : 1;
    const int step = int(100.0 / interval * k);
    return step < 1 ? 1 : step;
}
