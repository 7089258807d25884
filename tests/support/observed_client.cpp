/*
 * Lets a test query counters kept inside a client library that is loaded at run time. The
 * constructor loads and resets it, and each query looks up an exported function by name and calls
 * it. Where the library or function cannot be found, counts are -1 and usable() is false, so that
 * a test can tell this from a true 0.
 */
#include "tests/support/observed_client.h"

#include <QFile>

#include <dlfcn.h>
#include <pthread.h>

namespace fbtest {

namespace {

template <typename Entry>
Entry entry(void *library, const char *name)
{
    // With glibc a null handle means RTLD_DEFAULT, and dlsym would then search the whole process
    // instead of finding nothing.
    return library ? reinterpret_cast<Entry>(dlsym(library, name)) : nullptr;
}

}  // namespace

// Loading the same file again yields the copy already in the process, so a new object resets the
// state that earlier ones read.
ObservedClient::ObservedClient(int cancelDelayMs)
    : library_(dlopen(QFile::encodeName(libraryName()).constData(), RTLD_NOW | RTLD_LOCAL))
{
    if (auto reset = entry<void (*)(int)>(library_, "dkObservedClientReset"))
        reset(cancelDelayMs);
}

QString ObservedClient::libraryName()
{
    return QStringLiteral(DK_OBSERVED_CLIENT);
}

bool ObservedClient::usable() const
{
    auto reaches = entry<bool (*)()>(library_, "dkObservedClientReachesTheClient");
    return reaches && reaches();
}

int ObservedClient::cancels() const
{
    auto count = entry<int (*)()>(library_, "dkObservedClientCancels");
    return count ? count() : -1;
}

int ObservedClient::cancelsFromThisThread() const
{
    auto count = entry<int (*)(pthread_t)>(library_, "dkObservedClientCancelsFrom");
    return count ? count(pthread_self()) : -1;
}

int ObservedClient::cancelsUnderWay() const
{
    auto count = entry<int (*)()>(library_, "dkObservedClientCancelsUnderWay");
    return count ? count() : -1;
}

int ObservedClient::prepares() const
{
    auto count = entry<int (*)()>(library_, "dkObservedClientPrepares");
    return count ? count() : -1;
}

int ObservedClient::attaches() const
{
    auto count = entry<int (*)()>(library_, "dkObservedClientAttaches");
    return count ? count() : -1;
}

int ObservedClient::allocations() const
{
    auto count = entry<int (*)()>(library_, "dkObservedClientAllocations");
    return count ? count() : -1;
}

int ObservedClient::fetchesUnderWay(const QString &containing) const
{
    auto count = entry<int (*)(const char *)>(library_, "dkObservedClientFetchesUnderWay");
    return count ? count(containing.toUtf8().constData()) : -1;
}

}  // namespace fbtest
