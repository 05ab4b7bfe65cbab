#pragma once
// The heap settings the app makes at start, before anything is allocated.
// A web-service answer decodes into some 10 MB of small values that are all
// freed together a moment later; with glibc's defaults that freed top of the
// heap goes back to the kernel after every answer and is faulted in again for
// the next one (a third of the decode time of a large answer). Keeping up to
// 64 MB of freed heap, and serving blocks of up to 16 MB from the heap rather
// than from mappings of their own, lets the next answer reuse the storage.
// Benchmarks call the same function, so they measure the app as it runs.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

inline constexpr int kHeapKeptBytes = 64 << 20;
inline constexpr int kHeapMapFromBytes = 16 << 20;

inline void applyHeapSettings()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes);
    mallopt(M_MMAP_THRESHOLD, kHeapMapFromBytes);
#endif
}

} // namespace base
