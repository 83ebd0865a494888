// ThreadSanitizer settings built into the thread-checked test executables:
// the first race stops the test, so CTest reports it as a failure. Options
// given in TSAN_OPTIONS still win.

extern "C" {

__attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}

// Qt comes from the distribution without thread checking: its mutexes and
// wait conditions use futexes the checker cannot see, so memory Qt hands
// from thread to thread (event queues, thread-pool queues, shared image
// data) would look like races. Calls made from inside Qt are left out; our
// own code, which hands results over through its own locks, stays checked.
__attribute__((used, visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}

} // extern "C"
