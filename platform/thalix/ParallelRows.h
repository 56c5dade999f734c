#pragma once

#include <cstdint>
#include <functional>

// Runs fn(first, last) over [0, rows) split into bands on a few long-lived
// worker threads plus the caller's, and returns when all bands are done.
// Small jobs run on the calling thread alone: waking workers costs more.
void ParallelRows(std::uint32_t rows, std::uint64_t work,
                  const std::function<void(std::uint32_t, std::uint32_t)>& fn);
