// Linked into every program of a sanitizer build. Findings inside system libraries that we cannot mend:
// libxkbcommon-x11 hands strndup a buffer without a terminating zero, which strict string checks report,
// and libdbus keeps a connection cache for the process's life.
extern "C" const char* __asan_default_suppressions() {
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
