// ThreadSanitizer settings built into the thread-checked test executables:
// the first race stops the test, so CTest reports it as a failure. Options
// given in TSAN_OPTIONS still win.

extern "C" {

__attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}

} // extern "C"
