// Linked into the tests of sanitized builds only. Mesa unloads its driver (and
// the LLVM it compiles shaders with) and VLC its plugins before LeakSanitizer
// looks at the heap at exit; their leaks then point into unmapped code, and no
// suppression can name the library. Libraries that stay loaded keep their names.
extern "C" int dlclose(void*) {
    return 0;
}
