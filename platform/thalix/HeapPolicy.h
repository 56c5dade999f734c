#pragma once

#include <cstddef>

// Image buffers of a few megabytes are allocated and freed for every file a
// run goes through. The C library's default returns such memory to the system
// as soon as it is freed, so each new buffer faults its pages in again; this
// keeps up to 64 MiB of freed memory for reuse and serves buffers below 32 MiB
// from it. Call once at start-up, before the first image.
void KeepImageMemoryForReuse();

// Asks for the pages of a large buffer about to be filled to be huge ones
// where the system has them: tens of megabytes then fault in a few pages
// instead of one for every 4 KiB, each of which costs microseconds (tens of
// them on a virtual machine). Harmless on memory already in use.
void AdviseHugePages(void* data, std::size_t bytes);
