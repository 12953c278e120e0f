// Linked only where mimalloc is the allocator (see cmake/QuorvelAllocator.cmake).
#include <mimalloc.h>

namespace {

// Opening a large playlist builds a few hundred bytes per entry, a gigabyte
// for a million; on 4 KB pages the kernel then spends more time mapping and
// clearing pages than the parser spends reading. With 2 MB pages that cost
// drops by most of itself. Set before main(), so that the heaps the worker
// threads create later all use them.
const bool g_largePages = [] {
    mi_option_enable(mi_option_large_os_pages);
    return true;
}();

} // namespace
