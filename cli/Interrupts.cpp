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

// Only what a signal handler may touch: fixed buffers and lock-free flags. A slot's flag is
// cleared while its name changes, so the handler sees a whole name or none; the engine hands
// the name over before the file exists, so no moment leaves a file the handler misses.
constexpr std::size_t kPathRoom = 4096;
constexpr int kSlots = 4; // the new grid, the log and a copy of GRID, with room to spare

struct TemporarySlot {
    std::atomic<const void*> owner{nullptr};
    std::atomic<int> known{0};
#if defined(_WIN32)
    wchar_t path[kPathRoom]; // the wide form Windows opens it by, converted beforehand
#else
    char path[kPathRoom];
#endif
};
TemporarySlot g_slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const void*>::is_always_lock_free);

TemporarySlot* slotOf(const void* owner) {
    for (TemporarySlot& slot : g_slots)
        if (slot.owner.load() == owner)
            return &slot;
    for (TemporarySlot& slot : g_slots) {
        const void* free = nullptr;
        if (slot.owner.compare_exchange_strong(free, owner))
            return &slot;
    }
    return nullptr;
}

void noteTemporary(const void* owner, const char* path) {
    TemporarySlot* slot = slotOf(owner);
    if (slot == nullptr)
        return;
    slot->known.store(0);
    if (path == nullptr) {
        slot->owner.store(nullptr);
        return;
    }
#if defined(_WIN32)
    const std::wstring wide = utf8Path(path).wstring();
    if (wide.empty() || wide.size() >= kPathRoom)
        return;
    std::memcpy(slot->path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
#else
    const std::size_t length = std::strlen(path);
    if (length >= kPathRoom)
        return; // no such path reaches the engine: the header record holds 600 characters
    std::memcpy(slot->path, path, length + 1);
#endif
    slot->known.store(1);
}

extern "C" void onInterrupt(int signal) {
    for (TemporarySlot& slot : g_slots) {
        if (slot.known.load() == 0)
            continue;
#if defined(_WIN32)
        _wunlink(slot.path);
#else
        unlink(slot.path);
#endif
    }
    // Ends as the signal would have: the caller sees the signal, not an exit status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void noteRemovalOnInterrupt(const void* owner, const char* path) {
    noteTemporary(owner, path);
}

void removeTemporaryFileOnInterrupt() {
    setTemporaryFileObserver(noteTemporary);
#if defined(_WIN32)
    for (int s : {SIGINT, SIGTERM, SIGBREAK, SIGABRT})
        std::signal(s, onInterrupt);
#else
    // Every signal whose default action ends the process and that a handler may catch.
    // SIGXFSZ is left out: ignored, a write past the file-size limit fails with EFBIG and is
    // reported as a write failure like a full disk.
    static const int kEnding[] = {
        SIGHUP,  SIGINT,  SIGQUIT, SIGABRT, SIGUSR1,   SIGUSR2, SIGPIPE,
        SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF,
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A sanitizer reports these faults from its own handlers.
        SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS,
#endif
#if defined(SIGPOLL)
        SIGPOLL,
#endif
#if defined(SIGSTKFLT)
        SIGSTKFLT,
#endif
#if defined(SIGPWR)
        SIGPWR,
#endif
    };
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int s : kEnding)
        sigaddset(&action.sa_mask, s); // one handler at a time
#if defined(SIGRTMIN)
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        sigaddset(&action.sa_mask, s);
#endif
    auto install = [&action](int s) {
        struct sigaction before {};
        // A signal the caller ignores (nohup, a background job's SIGINT) stays ignored.
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            return;
        sigaction(s, &action, nullptr);
    };
    for (int s : kEnding)
        install(s);
#if defined(SIGRTMIN)
    // The C library keeps the first real-time signals for its threads; SIGRTMIN starts after.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        install(s);
#endif
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
