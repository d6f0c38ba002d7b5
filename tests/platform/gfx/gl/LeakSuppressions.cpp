// D-Bus, opened by SDL's video start-up, keeps one buffer until exit; leak checking of this
// executable ignores it and still sees everything of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
