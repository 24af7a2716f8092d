/*
 * Runs nm as a child process on the library and gathers the third word of each listing line as a
 * symbol name. A failed pipe, fork or read, or an unclean nm exit, yields an empty set.
 */
#include "ExportedSymbols.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace zubtest {

std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    // nm with an argument vector: plug-in paths hold blanks.
    int out[2];
    if (pipe(out) != 0)
        return names;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execlp("nm", "nm", "-D", "--defined-only", library.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return names;
    }
    FILE* listing = fdopen(out[0], "r");
    char line[512];
    while (listing && std::fgets(line, sizeof line, listing)) {
        char address[64] = {}, type[8] = {}, name[400] = {};
        // Lines that do not split into three words are skipped.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            names.insert(name);
    }
    if (listing)
        std::fclose(listing);
    else
        close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Includes the 127 from a failed exec, so a missing nm also empties the result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        names.clear();
    return names;
}

} // namespace zubtest
