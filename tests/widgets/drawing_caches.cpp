// The drawing services keep font caches for the process. The test programs leave them alone,
// and the leak checker is told of what fontconfig keeps for the process, so that it reports
// only what the code under test leaked.
#ifndef _WIN32
// Read by LeakSanitizer at start-up.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
