// The engine on the audio thread allocates nothing and takes no lock, and creation reports a
// failed allocation by its result. This binary replaces the global allocation functions (and,
// outside sanitizer builds, malloc and pthread_mutex_lock) to count and to fail them.

#include "ZUBHarpenfoldEffect.h"

#include "ParameterChangeMessage.h"
#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set under AddressSanitizer or ThreadSanitizer, which supply their own malloc and lock
// interceptors; it leaves out the C-level replacements below and the checks that rely on them.
#define ZUB_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZUB_TEST_SANITIZED 1
#endif
#endif

namespace {

// Gates both counters, so allocations and locks made by the test framework outside a Watch window
// are not counted.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};
std::atomic<bool> gFailLarge{false}; // allocations of 1 MiB or more fail
std::atomic<bool> gFailAll{false};

// Called before mustFail, so an allocation that is then made to fail is still counted.
void noteAllocation()
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

// The threshold is inclusive: under gFailLarge a request of 1048576 bytes fails and one of 1048575
// bytes goes through.
bool mustFail(size_t size)
{
    return gFailAll.load(std::memory_order_relaxed) ||
           (gFailLarge.load(std::memory_order_relaxed) && size >= (size_t(1) << 20));
}

// Alignment 0 (plain new) takes the malloc path. A zero size becomes 1 so that new of zero bytes
// still returns a distinct non-null pointer. Outside sanitizer builds, std::malloc and
// posix_memalign are the counted replacements below, so one new is counted twice; the tests only
// compare with zero or one, which this does not disturb.
void* allocate(size_t size, size_t alignment)
{
    noteAllocation();
    if (mustFail(size))
        return nullptr;
    void* memory = nullptr;
    if (alignment <= alignof(std::max_align_t))
        memory = std::malloc(size != 0 ? size : 1);
    else if (posix_memalign(&memory, alignment, size != 0 ? size : 1) != 0)
        memory = nullptr;
    return memory;
}

// The throwing forms of new must never return null, so a refused allocation becomes std::bad_alloc
// here, while the nothrow forms return allocate's result directly.
void* allocateOrThrow(size_t size, size_t alignment)
{
    void* memory = allocate(size, alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

void* operator new(size_t size)
{
    return allocateOrThrow(size, 0);
}
void* operator new[](size_t size)
{
    return allocateOrThrow(size, 0);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, 0);
}
void* operator new(size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, size_t(a));
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, size_t(a));
}
// Every form of delete ends in free, which releases memory from both malloc and posix_memalign.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#if !defined(ZUB_TEST_SANITIZED)
// The C allocator and mutexes, counted and passed on to the C library's own functions.
extern "C" {
// The C library's internal entry points: forwarding to them rather than to malloc keeps the
// replacements from calling themselves.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

// Default visibility lets the dynamic linker bind malloc calls made by the shared libraries (such
// as the C++ runtime) to this definition too, so their allocations are counted as well.
__attribute__((visibility("default"))) void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
// Counted on every call, whether it grows, shrinks or frees.
__attribute__((visibility("default"))) void* realloc(void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
// On failure, *out is left untouched and ENOMEM is returned; allocate() above checks the return
// value rather than the pointer.
__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment, size_t size)
{
    noteAllocation();
    void* memory = __libc_memalign(alignment, size);
    if (memory == nullptr)
        return ENOMEM;
    *out = memory;
    return 0;
}

using LockFunction = int (*)(pthread_mutex_t*);
// Looked up on the first lock through dlsym(RTLD_NEXT), which finds the next definition after this
// binary's own, that is, the library's.
std::atomic<LockFunction> gRealLock{nullptr};

__attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (gCounting.load(std::memory_order_relaxed))
        gLocks.fetch_add(1, std::memory_order_relaxed);
    LockFunction real = gRealLock.load(std::memory_order_acquire);
    if (real == nullptr) {
        real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        gRealLock.store(real, std::memory_order_release);
    }
    return real(mutex);
}
} // extern "C"
#endif

namespace {

// Counts what happens on this thread between start() and stop().
struct Watch
{
    // The counters are zeroed before counting is switched on, so each window reads only its own
    // events.
    void start()
    {
        gAllocations = 0;
        gLocks = 0;
        gCounting = true;
    }
    void stop() { gCounting = false; }
};

// noinline, together with the volatile pointer in the caller, keeps the compiler from removing the
// new and delete pair and so leaving the counter at zero.
[[gnu::noinline]] void* allocateSomething()
{
    return new int(3);
}

// Proves that the replacements are in effect; without this, the zero counts in the next test would
// prove nothing.
TEST(EngineRealtime, TheCountersSeeAllocationsAndLocks)
{
    Watch watch;
    watch.start();
    int* volatile p = static_cast<int*>(allocateSomething());
    watch.stop();
    delete p;
    EXPECT_GE(gAllocations.load(), 1);
#if !defined(ZUB_TEST_SANITIZED)
    std::mutex mutex;
    watch.start();
    void* volatile m = std::malloc(24);
    mutex.lock();
    mutex.unlock();
    watch.stop();
    std::free(m);
    EXPECT_GE(gAllocations.load(), 1);
    EXPECT_GE(gLocks.load(), 1);
#endif
}

TEST(EngineRealtime, AudioThreadWorkAllocatesNothingAndTakesNoLock)
{
    // The engine is created before the watch starts, because creation is allowed to allocate.
    std::unique_ptr<ZUBHarpenfoldEffect> engine(ZUBHarpenfoldEffect::create());
    ASSERT_TRUE(engine);
    constexpr int32_t kFrames = 4096;
    std::vector<float> fl(kFrames, 0.1f), fr(kFrames, -0.1f), fol(kFrames), forr(kFrames);
    std::vector<double> dl(kFrames, 0.2), dr(kFrames, -0.2), dol(kFrames), dor(kFrames);
    float* fIn[2] = {fl.data(), fr.data()};
    float* fOut[2] = {fol.data(), forr.data()};
    // A null second pointer stands for a mono layout.
    float* fMonoIn[2] = {fl.data(), nullptr};
    float* fMonoOut[2] = {fol.data(), nullptr};
    double* dIn[2] = {dl.data(), dr.data()};
    double* dOut[2] = {dol.data(), dor.data()};
    double* dMonoIn[2] = {dl.data(), nullptr};
    double* dMonoOut[2] = {dol.data(), nullptr};

    // The message is built before the watch starts, so only the engine's handling of it is
    // counted.
    const ParameterChange changes[] = {{kParamTune, 0.9}, {kParamDetune, 0.7}, {kParamTranspose, 0.25}};
    uint8_t message[kParameterChangeMessageMaxBytes] = {};
    const uint32_t messageSize = buildParameterChangeMessage(changes, 3, message, sizeof message);
    uint8_t full[kParameterChangeMessageMaxBytes] = {};
    full[8] = 9;
    full[9] = 63;

    Watch watch;
    watch.start();
    for (int32_t round = 0; round < 3; ++round) {
        // Block lengths of 1, 32, 511 and 4096 frames: the shortest, a short even length, an odd
        // length and the longest buffer.
        for (int32_t frames : {1, 32, 511, kFrames}) {
            engine->processFloat(fIn, fOut, frames);
            engine->processDouble(dIn, dOut, frames);
            engine->processFloat(fMonoIn, fMonoOut, frames);
            // A mono input with a stereo output, and below a stereo input with a mono output, so
            // that mixed layouts are covered too.
            engine->processDouble(dMonoIn, dOut, frames);
            engine->bypassFloat(fIn, fOut, frames);
            engine->bypassDouble(dIn, dMonoOut, frames);
        }
        // Sets indices up to 19, past the named parameters as well as through them.
        for (uint32_t index = 0; index < 20; ++index)
            engine->setParameter(index, 0.1 * double(round + 1));
        engine->setParameter(kParamTranspose, 0.1 * double(round)); // a new step: clears and retaps
        engine->setParameter(kParamTune, round % 2 == 0 ? 0.0 : 1.0);
        engine->setParameter(kParamDetune, round % 2 == 0 ? 1.0 : 0.0);
        engine->processFloat(fIn, fOut, kFrames); // gliding
        engine->onControllerMessage(message, messageSize);
        engine->onControllerMessage(full, sizeof full);
        engine->processDouble(dIn, dOut, kFrames);
        dl[7] = NAN; // recovery clears the strings
        engine->processDouble(dIn, dOut, kFrames);
        engine->processDouble(dIn, dOut, kFrames);
        dl[7] = 0.2;
        // Round 1 moves to 192000, the highest rate the model accepts; the other rounds return to
        // 48000.
        engine->setSampleRate(round == 1 ? 192000.0 : 48000.0);
        engine->reset();
    }
    watch.stop();
    // Read after stop, so the framework's own allocations during the checks cannot count.
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(gLocks.load(), 0);
}

TEST(EngineRealtime, CreationReportsAFailedAllocation)
{
    // Static, so a possibly large block stays off the test's stack; it is sized and aligned by the
    // engine's own queries.
    alignas(ZUBHarpenfoldEffect::storageAlignment()) static unsigned char
        storage[ZUBHarpenfoldEffect::storageSize()];

    // Even with the object's storage supplied, createAt is expected to return null, so creation
    // still needs heap blocks of 1 MiB or more.
    gFailLarge = true; // the delay lines cannot be had
    ZUBHarpenfoldEffect* heap = ZUBHarpenfoldEffect::create();
    ZUBHarpenfoldEffect* placed = ZUBHarpenfoldEffect::createAt(storage, sizeof storage);
    gFailLarge = false;
    EXPECT_EQ(heap, nullptr);
    EXPECT_EQ(placed, nullptr);

    // Every allocation is refused here, including the one for the engine object itself.
    gFailAll = true; // not even the engine object
    heap = ZUBHarpenfoldEffect::create();
    gFailAll = false;
    EXPECT_EQ(heap, nullptr);

    // With both flags cleared again, both forms succeed. The placed engine is ended with destroyAt
    // rather than delete, because its storage did not come from new.
    heap = ZUBHarpenfoldEffect::create();
    placed = ZUBHarpenfoldEffect::createAt(storage, sizeof storage);
    EXPECT_NE(heap, nullptr);
    EXPECT_NE(placed, nullptr);
    delete heap;
    ZUBHarpenfoldEffect::destroyAt(placed);
}

} // namespace
