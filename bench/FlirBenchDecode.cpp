// Decodes FLIR radiometric JPEGs to temperatures, one after the other, and
// prints how long that took; bench/flir/run.sh races it against a reference.
#include "platform/thalix/flir/FlirFile.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Eight running sums in double: one chain of additions would take longer
// than the decode itself, and numpy's sum on the other side is vectorised.
double SumPlain(const float* v, std::size_t n) {
    double lane[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            lane[k] += v[i + k];
    double sum = 0;
    for (; i < n; ++i)
        sum += v[i];
    for (double l : lane)
        sum += l;
    return sum;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) double SumAvx2(const float* v, std::size_t n) {
    return SumPlain(v, n);
}
#endif

double Sum(const std::vector<float>& v) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return SumAvx2(v.data(), v.size());
#endif
    return SumPlain(v.data(), v.size());
}

// The first image's buffers (file, FFF stream, raw values, temperatures:
// some 3 MB) cost one page fault per 4 KiB, and a fault is dear in a virtual
// machine. Keep large blocks on the heap, grow it in one step and ask for
// huge pages there: a handful of faults instead of some 800.
void* volatile g_belowHugePages = nullptr;

void HeapOnHugePages() {
    constexpr std::size_t kHeap = 16u << 20, kHuge = 2u << 20;
    mallopt(M_MMAP_THRESHOLD, int(kHeap));
    mallopt(M_TRIM_THRESHOLD, int(4 * kHeap));
    mallopt(M_TOP_PAD, int(kHeap));
    void* block = std::malloc(kHeap / 2);
    if (!block)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto from = (at + page - 1) & ~(page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(page - 1);
    std::free(block);
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0)
        return;
    // Only whole aligned 2 MiB stretches become huge pages: the part below
    // the first one is held for the program's life, never touched again
    // (volatile, or the compiler drops an allocation nobody reads).
    const std::uintptr_t aligned = (at + kHuge - 1) & ~std::uintptr_t(kHuge - 1);
    if (aligned - at > 64)
        g_belowHugePages = std::malloc(aligned - at - 32);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: flir_bench_decode FILE...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    HeapOnHugePages();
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
        sum += Sum(img.temperatures);
        pixels += img.temperatures.size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Mean over every pixel of every image: the script checks it against its own.
    std::printf("images %d pixels %zu mean %.6f seconds %.6f\n", argc - 1, pixels,
                pixels ? sum / pixels : 0.0, seconds);
    return 0;
}
