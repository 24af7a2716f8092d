#pragma once

// A shared library a test loads and unloads itself: its static clean-up runs when it is closed.
// Header only.

#include <dlfcn.h>

namespace zubtest {

class LoadedLibrary
{
public:
    // Null: none is loaded.
    explicit LoadedLibrary(const char* path) : handle(path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr) {}
    ~LoadedLibrary() { close(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void close()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
    template <class Fn> Fn get(const char* name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }

    void* handle = nullptr;
};

} // namespace zubtest
