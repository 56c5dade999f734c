#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The voice-note player belongs to the windows' layer, which installs it here
// for the application's voice-note command.
struct VoiceNotePlayer {
    // A ".wav" file, played asynchronously.
    std::function<void(const std::string& path)> playFile;
    // Raw 8 kHz 16-bit mono samples, copied before the call returns.
    std::function<void(std::span<const std::int16_t> samples)> playSamples;
};
VoiceNotePlayer& VoicePlayer();
