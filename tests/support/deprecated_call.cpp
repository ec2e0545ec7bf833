// Calls a function marked deprecated, as the program calls functions that a
// Qt newer than the one it is written for marks so: built with the project's
// warnings, this must compile, the warning said and the build going on.

namespace {

[[deprecated("a newer library offers another way")]] int old_way() {
    return 1;
}

}  // namespace

int tarnvik_deprecated_call() {
    return old_way();
}
