/*
 * Makes a fresh folder under ZUB_TEST_TMPDIR, or /tmp when that is unset or empty, and points
 * HOME, USERPROFILE and the XDG folders into it. The folder is kept in one function-local string,
 * which temporaryHome() reads and makeTempDir() builds on, so new folders land under the last home
 * made.
 */
#include "TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zubtest {

namespace {
// Function-local so that it works from a constructor that runs before static initialisation.
std::string& homeFolder()
{
    static std::string folder;
    return folder;
}

std::string makeDir(std::string pattern)
{
    pattern += "XXXXXX";
    // mkdtemp replaces the six X's in place, so the returned pattern is the folder's real name;
    // tests cannot go on without it, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}
} // namespace

std::string useTemporaryHome()
{
    const char* base = std::getenv("ZUB_TEST_TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    // The result is not checked, so a root that already exists is fine.
    mkdir(root.c_str(), 0700);
    std::string& gHome = homeFolder();
    gHome = makeDir(root + "/home-");
    const std::string config = gHome + "/.config";
    const std::string cache = gHome + "/.cache";
    const std::string data = gHome + "/.local/share";
    mkdir(config.c_str(), 0700);
    mkdir(cache.c_str(), 0700);
    mkdir((gHome + "/.local").c_str(), 0700);
    mkdir(data.c_str(), 0700);
    setenv("HOME", gHome.c_str(), 1);
    setenv("USERPROFILE", gHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return gHome;
}

const std::string& temporaryHome()
{
    return homeFolder();
}

std::string makeTempDir(const char* stem)
{
    // Builds on the home of the last useTemporaryHome() call, which must have run before.
    return makeDir(homeFolder() + "/" + stem + "-");
}

} // namespace zubtest
