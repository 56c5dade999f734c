#pragma once

// Image buffers of a few megabytes are allocated and freed for every file a
// run goes through. The C library's default returns such memory to the system
// as soon as it is freed, so each new buffer faults its pages in again; this
// keeps up to 64 MiB of freed memory for reuse and serves buffers below 32 MiB
// from it. Call once at start-up, before the first image.
void KeepImageMemoryForReuse();
