// The settings that the sanitizer runtimes read as they start, before those of the environment, so that a test program
// of a sanitizer build behaves the same from `scripts/test`, from ctest and by hand.

#define VISIBLE extern "C" __attribute__((visibility("default"), used))

/// Undefined behaviour already stops the program; this shows where it came from.
VISIBLE const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

/// What system libraries lose is theirs to mend; each has its reason in the file.
VISIBLE const char* __lsan_default_options() {
    return "suppressions=" LUMIVAR_SANITIZER_FILES "/leaks.supp:print_suppressions=0";
}

/// A lock-order report shows where each of the two locks was taken.
VISIBLE const char* __tsan_default_options() {
    return "second_deadlock_stack=1";
}

/// Libraries stay loaded until the program exits. The Vulkan loader unloads the driver and the validation layer with
/// the instance; what they leave behind would then be blamed on an unknown module, which no suppression can name.
VISIBLE int dlclose(void*) {
    return 0;
}
