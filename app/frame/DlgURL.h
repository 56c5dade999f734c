#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The web-address dialog: asks for an address and downloads what it names.

// Only plain web addresses are fetched: http or https with a host.
bool IsDownloadableUrl(std::string_view url);

struct UrlDownload {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
};
// Fetches url, waiting at most timeoutMs; a body above maxBytes is refused.
UrlDownload DownloadUrl(const std::string& url, int timeoutMs = 30000,
                        std::size_t maxBytes = std::size_t(256) << 20);

// The address prompt; url in (last address) and out. Tests replace it.
using UrlPrompt = std::function<bool(std::string& url)>;
UrlPrompt SetUrlPrompt(UrlPrompt prompt);

// Asks, checks and downloads; errors are shown here. False on cancel, on a
// refused address and when nothing came.
bool RunDlgURL(std::string& url, std::vector<std::uint8_t>& bytes);
