// What the address checker of a sanitizer build lets pass in the web engine, compiled into every program that
// runs the engine (the program, whose note and certificate it shows, and the tests of the browser and its
// windows): the engine frees some of its own objects with another size than it made them with, and keeps
// others (and font caches) until the process ends. That is inside the engine's libraries, not in this
// project's code, whose faults and leaks are still reported.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif
