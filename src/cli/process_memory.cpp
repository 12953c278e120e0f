#include "process_memory.h"

#include <cstdlib> // defines __GLIBC__

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

void ProcessMemory::preferHugePages() {
#if defined(__linux__) && defined(__GLIBC__)
    constexpr size_t kReserve = size_t(512) << 20;
    // Grow the heap in one large step and never give it back, keep blocks
    // below 32 MB on the heap, then mark the whole heap for huge pages. Pages
    // are only backed when touched, so the reserve costs address space only.
    if (!mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_TRIM_THRESHOLD, int(2 * kReserve)) ||
        !mallopt(M_TOP_PAD, int(kReserve)))
        return;
    void* probe = std::malloc(256 << 10);
    if (!probe)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(probe) + page - 1) & ~(page - 1);
    std::free(probe);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin,
                MADV_HUGEPAGE); // advice only: failure is harmless
#endif
}
