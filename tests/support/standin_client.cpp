// The half of a stand-in client library (see CMakeLists.txt) that does not
// depend on its set of entry points: at load it opens the real client by
// its path and points every trampoline of the generated half at the real
// entry of the same name. The trampolines jump there with every register as
// the caller left it, so each call reaches the real client unchanged,
// whatever its signature.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
// Generated: the entries' names, ending in a null pointer, and the
// addresses the trampolines jump through, in the same order.
extern const char *const dk_entry_names[];
extern void *dk_entry_targets[];
}

namespace {

[[noreturn]] void fail(const char *what, const char *name)
{
    std::fprintf(stderr, "stand-in client: %s %s: %s\n", what, name, dlerror());
    std::abort();
}

__attribute__((constructor)) void bindEntries()
{
    // By its path: under its own name the loader would find this library.
    void *real = dlopen(DK_REAL_CLIENT, RTLD_NOW | RTLD_LOCAL);
    if (!real)
        fail("cannot load", DK_REAL_CLIENT);
    for (int i = 0; dk_entry_names[i] != nullptr; ++i) {
        dk_entry_targets[i] = dlsym(real, dk_entry_names[i]);
        if (!dk_entry_targets[i])
            fail("the real client has no", dk_entry_names[i]);
    }
}

}  // namespace
