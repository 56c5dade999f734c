// Decodes FLIR radiometric JPEGs to temperatures, one after the other, and
// prints how long that took; bench/flir/run.sh races it against a reference.
#include "platform/thalix/flir/FlirFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: flir_bench_decode FILE...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    std::size_t pixels = 0;
    FlirImage img;
    std::vector<std::uint8_t> bytes;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary | std::ios::ate);
        bytes.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 1;
        }
        const FlirStatus st = FlirFile::ReadJpeg(bytes, img);
        if (!st.ok()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], st.message.c_str());
            return 1;
        }
        for (float t : img.temperatures)
            sum += t;
        pixels += img.temperatures.size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Mean over every pixel of every image: the script checks it against its own.
    std::printf("images %d pixels %zu mean %.6f seconds %.6f\n", argc - 1, pixels,
                pixels ? sum / pixels : 0.0, seconds);
    return 0;
}
