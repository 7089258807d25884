// A client library for the tests that look at the client calls a program
// makes: the real client, which this library links, so that every entry the
// program looks up here is the real one, except fb_cancel_operation, which
// notes the calling thread and can be made to wait before it passes the
// cancel on, as a cancel does whose server is slow to take it, and the
// statement calls, which note the statement's text and which of its
// fetches are under way, and the attaches and statement handles made.
// observed_client.h drives it.

#include <ibase.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> delayMs{0};
std::atomic<int> underWay{0};
std::atomic<int> prepares{0};
std::atomic<int> attaches{0};
std::atomic<int> allocations{0};
std::mutex mutex;
std::vector<pthread_t> callers;

// The text each prepared statement was last prepared with, by handle, and
// the texts of the statements whose fetch is under way (once per fetch).
std::map<isc_stmt_handle, std::string> texts;
std::vector<std::string> fetching;

using CancelEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, isc_db_handle *, ISC_USHORT);
using PrepareEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, isc_tr_handle *, isc_stmt_handle *, unsigned short,
                                              const ISC_SCHAR *, unsigned short, XSQLDA *);
using FetchEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, isc_stmt_handle *, unsigned short, const XSQLDA *);
using FreeEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, isc_stmt_handle *, unsigned short);
using AttachEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, short, const ISC_SCHAR *, isc_db_handle *, short,
                                             const ISC_SCHAR *);
using AllocateEntry = ISC_STATUS(ISC_EXPORT *)(ISC_STATUS *, isc_db_handle *, isc_stmt_handle *);

// The entry of the client this library links, which is loaded with it;
// asked by name, so that the lookup cannot come back here.
template <typename Entry>
Entry realEntry(const char *name)
{
    void *client = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    return reinterpret_cast<Entry>(client ? dlsym(client, name) : dlsym(RTLD_NEXT, name));
}

CancelEntry realCancel()
{
    static const CancelEntry real = realEntry<CancelEntry>("fb_cancel_operation");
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

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS *status, short nameLength, const ISC_SCHAR *name,
                                          isc_db_handle *handle, short blockLength, const ISC_SCHAR *block)
{
    static const AttachEntry real = realEntry<AttachEntry>("isc_attach_database");
    const ISC_STATUS result = real(status, nameLength, name, handle, blockLength, block);
    if (status[0] == 1 && status[1] == 0)
        ++attaches;
    return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS *status, isc_db_handle *attachment,
                                                  isc_stmt_handle *statement)
{
    static const AllocateEntry real = realEntry<AllocateEntry>("isc_dsql_allocate_statement");
    ++allocations;
    return real(status, attachment, statement);
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS *status, isc_tr_handle *transaction, isc_stmt_handle *statement,
                                       unsigned short length, const ISC_SCHAR *text, unsigned short dialect,
                                       XSQLDA *output)
{
    static const PrepareEntry real = realEntry<PrepareEntry>("isc_dsql_prepare");
    ++prepares;
    const ISC_STATUS result = real(status, transaction, statement, length, text, dialect, output);
    if (statement != nullptr && text != nullptr) {
        std::lock_guard lock(mutex);
        texts[*statement] = length == 0 ? std::string(text) : std::string(text, length);
    }
    return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS *status, isc_stmt_handle *statement, unsigned short version,
                                     const XSQLDA *output)
{
    static const FetchEntry real = realEntry<FetchEntry>("isc_dsql_fetch");
    std::string text;
    {
        std::lock_guard lock(mutex);
        if (statement != nullptr)
            text = texts[*statement];
        fetching.push_back(text);
    }
    const ISC_STATUS result = real(status, statement, version, output);
    std::lock_guard lock(mutex);
    fetching.erase(std::find(fetching.begin(), fetching.end(), text));
    return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS *status, isc_stmt_handle *statement, unsigned short option)
{
    static const FreeEntry real = realEntry<FreeEntry>("isc_dsql_free_statement");
    const isc_stmt_handle handle = statement != nullptr ? *statement : 0;
    const ISC_STATUS result = real(status, statement, option);
    if (option == DSQL_drop) {
        std::lock_guard lock(mutex);
        texts.erase(handle);
    }
    return result;
}

int dkObservedClientPrepares()
{
    return prepares.load();
}

int dkObservedClientAttaches()
{
    return attaches.load();
}

int dkObservedClientAllocations()
{
    return allocations.load();
}

int dkObservedClientFetchesUnderWay(const char *containing)
{
    std::lock_guard lock(mutex);
    return int(std::count_if(fetching.begin(), fetching.end(), [containing](const std::string &text) {
        return text.find(containing) != std::string::npos;
    }));
}

void dkObservedClientReset(int cancelDelayMs)
{
    std::lock_guard lock(mutex);
    callers.clear();
    delayMs = cancelDelayMs;
    prepares = 0;
    attaches = 0;
    allocations = 0;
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
