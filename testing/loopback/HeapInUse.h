#pragma once
// Bytes this process holds on the heap right now, for tests that bound what a
// hostile peer can make us keep. Under AddressSanitizer its allocator is asked
// (freed blocks waiting in its quarantine are not counted, as resident size
// would); otherwise glibc's counters, small blocks and mapped ones.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TELL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELL_TEST_ASAN 1
#endif
#endif

#ifdef TELL_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's runtime
#else
#include <malloc.h>
#endif

namespace testloopback {

inline long long heapInUseBytes()
{
#ifdef TELL_TEST_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

} // namespace testloopback
