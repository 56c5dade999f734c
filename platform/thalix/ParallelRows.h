#pragma once

#include <cstdint>
#include <functional>

// Processors this process may run on (its affinity mask, as taskset or a
// container sets it), at least 1: the machine's count would put several
// threads on one processor.
unsigned UsableProcessors();

// Runs fn(first, last) over [0, rows) split into bands on a few long-lived
// worker threads plus the caller's, and returns when all bands are done.
// Small jobs run on the calling thread alone: waking workers costs more.
void ParallelRows(std::uint32_t rows, std::uint64_t work,
                  const std::function<void(std::uint32_t, std::uint32_t)>& fn);

// Returns once every worker sleeps between jobs, so a test can show that the
// next job wakes them.
void WaitUntilParallelRowsAsleep();

// While one lives on a thread, ParallelRows there runs every band on that
// thread: threads that each carry a whole job already (the batch's workers)
// would otherwise wait in turn for the one pool.
class ParallelRowsOnCaller {
public:
    ParallelRowsOnCaller();
    ~ParallelRowsOnCaller();
    ParallelRowsOnCaller(const ParallelRowsOnCaller&) = delete;
    ParallelRowsOnCaller& operator=(const ParallelRowsOnCaller&) = delete;
};
