// A client library for the tests that look at the cancels a program sends:
// the real client, which this library links, so that every entry the
// program looks up here is the real one, except fb_cancel_operation, which
// notes the calling thread and can be made to wait before it passes the
// cancel on, as a cancel does whose server is slow to take it.
// observed_client.h drives it.

#include <ibase.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> delayMs{0};
std::atomic<int> underWay{0};
std::mutex mutex;
std::vector<pthread_t> callers;

using CancelEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, isc_db_handle *, ISC_USHORT);

// The client this library links is loaded with it; asked by name, so that
// the lookup cannot come back here.
CancelEntry realCancel()
{
    static const CancelEntry real = [] {
        void *client = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        return reinterpret_cast<CancelEntry>(client ? dlsym(client, "fb_cancel_operation")
                                                    : dlsym(RTLD_NEXT, "fb_cancel_operation"));
    }();
    return real;
}

}  // namespace

extern "C" {

ISC_STATUS ISC_EXPORT fb_cancel_operation(ISC_STATUS *status, isc_db_handle *handle, ISC_USHORT option)
{
    {
        std::lock_guard lock(mutex);
        callers.push_back(pthread_self());
    }
    ++underWay;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    const CancelEntry real = realCancel();
    const ISC_STATUS result = real ? real(status, handle, option) : isc_unavailable;
    --underWay;
    return result;
}

void dkObservedClientReset(int cancelDelayMs)
{
    std::lock_guard lock(mutex);
    callers.clear();
    delayMs = cancelDelayMs;
}

int dkObservedClientCancels()
{
    std::lock_guard lock(mutex);
    return int(callers.size());
}

int dkObservedClientCancelsUnderWay()
{
    return underWay.load();
}

int dkObservedClientCancelsFrom(pthread_t thread)
{
    std::lock_guard lock(mutex);
    return int(std::count_if(callers.begin(), callers.end(),
                             [thread](pthread_t caller) { return pthread_equal(caller, thread) != 0; }));
}

bool dkObservedClientReachesTheClient()
{
    return realCancel() != nullptr;
}

}  // extern "C"
