#pragma once

// How quorvel-cli asks for its memory. A run over a large playlist builds
// a few hundred thousand small records, and on virtual machines the first
// touch of each 4 KB page is what costs most (measured here: 100 MB touched in
// 4 KB pages 0.4 s, in 2 MB pages 0.01 s).
class ProcessMemory {
public:
    ProcessMemory() = delete;

    // Lets the allocator's heap use transparent huge pages where the system
    // allows them on request (Linux with glibc); elsewhere does nothing.
    // Call first thing, before large allocations.
    static void preferHugePages();
};
