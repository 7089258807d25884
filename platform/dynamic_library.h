#pragma once

#include <QString>

namespace platform {

// A shared library loaded by name, kept loaded for the rest of the process:
// the client libraries we load start threads of their own, and unloading them
// under those threads is not safe.
class DynamicLibrary {
public:
    // Why a library could not be loaded, where the system can tell more than
    // that it failed: a file that is there but built for another processor,
    // or one that is there and fails for another reason (a library it needs
    // in turn is missing, say).
    struct LoadFailure {
        QString wrongArchitecture;  // a sentence for the user, or empty
        QString reason;             // the file that failed and the system's reason, or empty
    };
    // Null when the library cannot be loaded; then failure (if given) says why.
    static DynamicLibrary *load(const QString &fileName, LoadFailure *failure = nullptr);

    struct SymbolError {
        int code = 0;
        QString text;
    };
    // Null when the library lacks the symbol; then error (if given) holds the
    // system's code and text for the failure.
    void *symbol(const char *name, SymbolError *error) const;

private:
    explicit DynamicLibrary(void *handle) : handle_(handle) {}
    void *handle_;
};

}  // namespace platform
