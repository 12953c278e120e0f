# quorvel_allocator: linked by the player and by the tests and benchmarks that
# run its code. On Linux it makes mimalloc, with huge pages, the allocator of
# the whole process: glibc's malloc on small pages made opening a
# million-entry playlist spend most of its time in page faults. Elsewhere, and
# under the sanitizers (which bring their own allocator), it is empty.
option(QUORVEL_MIMALLOC "Use mimalloc with huge pages in the player (Linux)" ON)
add_library(quorvel_allocator INTERFACE)
if(QUORVEL_MIMALLOC AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
    find_package(mimalloc 2.0 REQUIRED)
    add_library(quorvel_allocator_tuning OBJECT ${CMAKE_SOURCE_DIR}/src/app/allocator_tuning.cpp)
    target_link_libraries(quorvel_allocator_tuning PRIVATE mimalloc)
    # The objects themselves, so that their start-up code is always linked in.
    target_sources(quorvel_allocator INTERFACE $<TARGET_OBJECTS:quorvel_allocator_tuning>)
    target_link_libraries(quorvel_allocator INTERFACE mimalloc)
endif()
