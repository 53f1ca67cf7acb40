// Leaks LeakSanitizer is told to leave alone in the test program: none of them is this system's.

/// The desktop's session-bus library keeps a buffer of its own for the life of the process once
/// SDL's X11 video has looked for the session bus (for input methods), and frees it never: the
/// tests that open a window on a display of their own (FullScreenTest) would otherwise fail on
/// it under AddressSanitizer.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer calls, as it spells it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
