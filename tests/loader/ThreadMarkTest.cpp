// The thread mark in a library that a host loads and unloads (core/ZUBThreadMark.h): marks are the
// marked thread's alone, a new thread starts without one (whatever id and descriptor the C
// library hands it), reading one allocates nothing, and neither a mark nor a key outlives the
// library's unload.

#include "ProcessFigures.h"
#include "TaskThread.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

using vst2test::TaskThread;

namespace {

// One load of the library.
class MarkLibrary
{
public:
    MarkLibrary() : handle(dlopen(ZUB_THREAD_MARK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        markThisThread = reinterpret_cast<uint64_t (*)()>(dlsym(handle, "zubtestMarkThisThread"));
        thisThreadsMark = reinterpret_cast<uint64_t (*)()>(dlsym(handle, "zubtestThisThreadsMark"));
        if (markThisThread == nullptr || thisThreadsMark == nullptr)
            ADD_FAILURE() << "the library lacks its entry points";
    }
    ~MarkLibrary() { unload(); }
    MarkLibrary(const MarkLibrary&) = delete;
    MarkLibrary& operator=(const MarkLibrary&) = delete;

    bool loaded() const { return markThisThread != nullptr && thisThreadsMark != nullptr; }
    // Unloads it for good: the tests check that it is gone.
    void unload()
    {
        if (handle == nullptr)
            return;
        dlclose(handle);
        handle = nullptr;
        markThisThread = thisThreadsMark = nullptr;
        EXPECT_EQ(dlopen(ZUB_THREAD_MARK_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    }

    uint64_t (*markThisThread)() = nullptr;
    uint64_t (*thisThreadsMark)() = nullptr;

private:
    void* handle;
};

} // namespace

TEST(ThreadMark, EachThreadHasAMarkOfItsOwnAndANewThreadStartsWithout)
{
    MarkLibrary library;
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.thisThreadsMark(), 0u);
    const uint64_t mine = library.markThisThread();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(library.markThisThread(), mine) << "a second call gives the same mark";
    EXPECT_EQ(library.thisThreadsMark(), mine);

    // One thread after another, each ended before the next starts: glibc may hand the next one
    // the ended one's descriptor, stack and id.
    std::set<uint64_t> marks{mine};
    for (int i = 0; i < 16; ++i) {
        uint64_t before = 1, taken = 0, again = 0, read = 0;
        std::thread([&] {
            before = library.thisThreadsMark();
            taken = library.markThisThread();
            again = library.markThisThread();
            read = library.thisThreadsMark();
        }).join();
        EXPECT_EQ(before, 0u) << "thread " << i << " started with a mark";
        EXPECT_NE(taken, 0u) << "thread " << i;
        EXPECT_EQ(again, taken) << "thread " << i;
        EXPECT_EQ(read, taken) << "thread " << i;
        EXPECT_TRUE(marks.insert(taken).second) << "thread " << i << " got a mark given before";
    }
    EXPECT_EQ(library.thisThreadsMark(), mine) << "the other threads left this one's mark alone";
}

TEST(ThreadMark, ReadingAMarkAllocatesNothing)
{
    MarkLibrary library;
    ASSERT_TRUE(library.loaded());
    // A thread that starts after the library loaded, as a host's audio thread may: its first read
    // is where thread storage of a loaded library would be allocated.
    size_t heapBefore = 0, heapAfterRead = 0, heapMarked = 0, heapAfterMarkedRead = 0;
    uint64_t unmarked = 1, marked = 0;
    std::thread([&] {
        heapBefore = zubtest::heapInUse();
        unmarked = library.thisThreadsMark();
        heapAfterRead = zubtest::heapInUse();
        library.markThisThread();
        heapMarked = zubtest::heapInUse();
        marked = library.thisThreadsMark();
        heapAfterMarkedRead = zubtest::heapInUse();
    }).join();
    EXPECT_EQ(unmarked, 0u);
    EXPECT_NE(marked, 0u);
    EXPECT_EQ(heapAfterRead, heapBefore) << "reading on a thread without a mark allocated";
    EXPECT_EQ(heapAfterMarkedRead, heapMarked) << "reading on a marked thread allocated";
}

TEST(ThreadMark, AMarkOfAnEarlierLoadIsNoMarkOfTheNext)
{
    TaskThread editorThread; // lives on across the unload, as a host's threads do
    uint64_t earlier = 0, later = 1, retaken = 0;
    {
        MarkLibrary library;
        ASSERT_TRUE(library.loaded());
        editorThread.run([&] { earlier = library.markThisThread(); });
        ASSERT_NE(earlier, 0u);
    }
    MarkLibrary library;
    ASSERT_TRUE(library.loaded());
    // The new load counts from the start again: this thread may now get the number that the
    // editor thread held, which must not make the editor thread pass for this one.
    const uint64_t mine = library.markThisThread();
    editorThread.run([&] {
        later = library.thisThreadsMark();
        retaken = library.markThisThread();
    });
    EXPECT_EQ(later, 0u) << "the editor thread still holds the mark of the earlier load";
    EXPECT_NE(retaken, 0u);
    EXPECT_NE(retaken, mine);
}

TEST(ThreadMark, LoadsAndUnloadsLeaveNoKeyBehind)
{
    // More rounds than a process has keys (1024): a key left behind at each unload would use
    // them up, and from then on no thread could take a mark.
    for (int round = 1; round <= 1500; ++round) {
        MarkLibrary library;
        ASSERT_TRUE(library.loaded()) << "round " << round;
        const uint64_t mark = library.markThisThread();
        ASSERT_EQ(library.thisThreadsMark(), mark) << "round " << round << ": the mark was not kept";
    }
}
