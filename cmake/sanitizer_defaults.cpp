// Sanitizer settings built into every sanitized executable (tests and fuzz
// targets), so a run by hand, CTest's test discovery and CI all behave alike.
// Options given in ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS still win.

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // Stack use after return is cheap enough for our tests and catches views
    // into locals that outlive their function (QStringView, spans).
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leak detection stays on: our objects are owned by smart pointers and Qt
// parents, so a leak report is a real fault. Fontconfig keeps its font caches
// until the process ends and reports them as leaks when a widget test lays
// out text; nothing of ours is allocated through it.
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

} // extern "C"
