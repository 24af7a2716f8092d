// A library such as a host may load and unload beside a plug-in: 16 bytes of initial-exec thread
// storage, which glibc serves from its static TLS reserve each time the library loads.

#include <cstddef>

__attribute__((tls_model("initial-exec"))) thread_local unsigned char tNeighbourBytes[16];

// The calling thread's bytes, all written: the storage is in use, not only declared.
extern "C" __attribute__((visibility("default"))) unsigned char* neighbourBytes()
{
    for (size_t i = 0; i < sizeof tNeighbourBytes; ++i)
        tNeighbourBytes[i] = static_cast<unsigned char>(i);
    return tNeighbourBytes;
}
