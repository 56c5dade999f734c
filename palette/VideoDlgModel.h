#pragma once

#include <cstdint>
#include <string>

class CQuvaDoc;

// What the video window shows for the active document, apart from the
// widgets: its state, counters, enabling, colours and texts.
struct VideoDlgModel {
    enum State { kNone = 0, kPlaying = 1, kPaused = 2 };
    static constexpr std::uint32_t kPlayingColour = 0x3232F0; // red, as 0x00BBGGRR
    static constexpr std::uint32_t kPausedColour = 0x64C832;  // green
    static constexpr std::uint32_t kNoneColour = 0x505050;    // grey
    static constexpr std::uint32_t kUnlitColour = 0x280F07;

    int state = kNone;
    int index = -1;
    int count = 0;
    int interval = 0;
    bool stepEnabled = false; // first, previous, next, last
    bool playEnabled = false;
    bool showPause = false; // the play button offers Pause
    bool sliderEnabled = false;
    bool exportEnabled = false;
    bool saveEnabled = false;
    bool exportPressed = false;
    std::uint32_t colour = kNoneColour;
    int clockSeconds = 0;
    int sliderPos = 0;
    std::string caption = "Video (-)";
    // The status line: the play state, or the running export's progress.
    std::string status;

    // From the document (null: none); exporting and the export's file name
    // and frames written come from the document's writer.
    static VideoDlgModel From(const CQuvaDoc* doc);

    // Frames one tick of the hold timer moves after elapsedMs of holding.
    static int HoldStep(double elapsedMs, int interval);
    // The frame a slider position (0..100) stands for.
    static int FrameOfSlider(int position, int count) {
        return count > 1 ? position * (count - 1) / 100 : 0;
    }
};
