#include "Interrupts.h"

#include "OutputFile.h"

#include <atomic>
#include <csignal>
#include <cstring>

#if defined(_WIN32)
#include "Utf8Path.h"

#include <io.h>
#include <string>
#else
#include <unistd.h>
#endif

namespace {

// Only what a signal handler may touch: a fixed buffer and a lock-free flag. The flag is
// cleared while the name changes, so the handler sees a whole name or none; the engine hands
// the name over before the file exists, so no moment leaves a file the handler misses.
constexpr std::size_t kPathRoom = 4096;
#if defined(_WIN32)
wchar_t g_szTemporary[kPathRoom]; // the wide form Windows opens it by, converted beforehand
#else
char g_szTemporary[kPathRoom];
#endif
std::atomic<int> g_nTemporaryKnown{0};
static_assert(std::atomic<int>::is_always_lock_free);

void noteTemporary(const char* path) {
    g_nTemporaryKnown.store(0);
    if (path == nullptr)
        return;
#if defined(_WIN32)
    const std::wstring wide = utf8Path(path).wstring();
    if (wide.empty() || wide.size() >= kPathRoom)
        return;
    std::memcpy(g_szTemporary, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
#else
    const std::size_t length = std::strlen(path);
    if (length >= kPathRoom)
        return; // no such path reaches the engine: the header record holds 600 characters
    std::memcpy(g_szTemporary, path, length + 1);
#endif
    g_nTemporaryKnown.store(1);
}

extern "C" void onInterrupt(int signal) {
    if (g_nTemporaryKnown.load() != 0) {
#if defined(_WIN32)
        _wunlink(g_szTemporary);
#else
        unlink(g_szTemporary);
#endif
    }
    // Ends as the signal would have: the caller sees the signal, not an exit status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void removeTemporaryFileOnInterrupt() {
    setTemporaryFileObserver(noteTemporary);
#if defined(_WIN32)
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#else
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, s); // one handler at a time
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal the caller ignores (nohup, a background job's SIGINT) stays ignored.
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(s, &action, nullptr);
    }
#endif
}
