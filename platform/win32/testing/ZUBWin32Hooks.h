#pragma once

// Test hooks of the Win32 stand-in: the clock, the shell, the message box, the debugger output
// and the keyboard can be replaced, steps of the file writer made to fail, and the helper-process
// watcher held. A null function
// restores the default. Texts are handed over as UTF-8.
// Set them before the code under test runs (GUI thread); they are plain process-wide pointers.

#include <cstddef>
#include <cstdint>

namespace zubwin32 {

using TickSource = uint32_t (*)(void* context);
// Returns the ShellExecuteW result (above 32 for success).
using ShellHandler = intptr_t (*)(void* context, const char* verb, const char* file);
using MessageBoxHandler = int (*)(void* context, const char* text, const char* caption, uint32_t type);
using DebugOutputHandler = void (*)(void* context, const char* text);

void setTickSource(TickSource source, void* context);
void setShellHandler(ShellHandler handler, void* context);
void setMessageBoxHandler(MessageBoxHandler handler, void* context);
void setDebugOutputHandler(DebugOutputHandler handler, void* context);
// GetKeyState's answer for a virtual key (true: held), in place of the installed keyboard.
using KeyStateSource = bool (*)(void* context, int virtualKey);
void setKeyStateSource(KeyStateSource source, void* context);

// Helper programs of this library not done with yet: running, or ended and waiting to be reaped,
// or reaped with an exit status nobody has collected yet (an opener's, until
// collectFinishedHelpers).
size_t runningHelperCount();
// Called on the helper-process watcher thread each time it wakes, before it looks at its helpers,
// with no lock held: a test can hold the watcher there, as a busy machine may. Null: none.
using HelperWatcherHook = void (*)();
void setHelperWatcherHook(HelperWatcherHook hook);

// Steps of writeFileReplacing (and of FileReplacement: create in begin, the others but write in
// commit) that a test can make fail. The hook is asked before every step, so it also counts them.
enum class FileWriteStep
{
    create,
    write,
    sync,
    close,
    rename,
};
// Returns an error number to fail the step with, or 0 to let it run.
using FileWriteFault = int (*)(void* context, FileWriteStep step);
void setFileWriteFaultHook(FileWriteFault hook, void* context);

// Counts the writer's flushes and renames (each a wait for the disk) while it lives; it holds the
// fault hook for that long and lets every step run.
class CountedFileWrites
{
public:
    CountedFileWrites() { setFileWriteFaultHook(&count, this); }
    ~CountedFileWrites() { setFileWriteFaultHook(nullptr, nullptr); }
    CountedFileWrites(const CountedFileWrites&) = delete;
    CountedFileWrites& operator=(const CountedFileWrites&) = delete;

    int syncs = 0;
    int renames = 0;

private:
    static int count(void* context, FileWriteStep step)
    {
        auto* counted = static_cast<CountedFileWrites*>(context);
        counted->syncs += step == FileWriteStep::sync;
        counted->renames += step == FileWriteStep::rename;
        return 0;
    }
};

// The folder that holds the registry store of the current environment (HOME / XDG_CONFIG_HOME
// are read on every call). False when it cannot be determined or does not fit.
bool registryStoreFolder(char* out, size_t capacity);

} // namespace zubwin32
