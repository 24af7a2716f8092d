// The editor's globals read the per-user settings while the program starts, before main() sets
// up the temporary home: point HOME and the XDG folders at a fresh temporary folder first.

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

__attribute__((constructor(101))) void useEarlyTemporaryHome()
{
    const char* base = std::getenv("ZUB_TEST_TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    mkdir(root.c_str(), 0700);
    std::string pattern = root + "/early-home-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    setenv("HOME", pattern.c_str(), 1);
    setenv("USERPROFILE", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
}

} // namespace
