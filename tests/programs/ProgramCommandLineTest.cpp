// The project's programs as tools people script: --help is success for every one of them (the
// usage on standard output, status 0), and aax-host refuses a bad command line (status 2) or a
// chunk file it cannot use (status 1) with one line on standard error, before it runs anything.

#include "ChildProgram.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zubtest::ChildProgram;
using zubtest::linesOf;

// What one run of a program leaves: its exit status and everything it wrote to standard output and
// standard error.
struct Ran
{
    int status;
    std::string out, err;
};

// Runs the program to its end and collects both streams. A program that fails to start is reported
// as a test failure, and its status and streams are still returned so the caller's checks run.
Ran run(const char* program, const std::vector<std::string>& args)
{
    ChildProgram child(program, args, nullptr, "/dev/null");
    EXPECT_TRUE(child.started()) << program;
    const int status = child.waitForExit();
    return Ran{status, child.out(), child.err()};
}

TEST(ProgramCommandLines, HelpIsSuccessWithTheUsageOnStandardOutput)
{
    const struct
    {
        const char* program;
        std::vector<std::string> args;
        const char* starts; // how the usage starts
    } cases[] = {
        {HARPENFOLD_RENDER, {"--help"}, "Usage: harpenfold-render"},
        {HARPENFOLD_RENDER, {"-h"}, "Usage: harpenfold-render"},
        {HARPENFOLD_EDITOR, {"--help"}, "Usage: harpenfold-editor"},
        {MANUAL_PATH, {"--help"}, "usage: harpenfold-manual-path"},
        {MANUAL_PATH, {"-h"}, "usage: harpenfold-manual-path"},
        {AAX_HOST, {"--help"}, "usage: aax-host"},
        {AAX_HOST, {"-h"}, "usage: aax-host"},
        {AAX_HOST, {AAX_BUNDLE, "--help"}, "usage: aax-host"},
        {PANEL_ART, {"--help"}, "usage: zub_panel_art"},
    };
    for (const auto& c : cases) {
        // The trace names the last argument, so the case with a bundle before "--help" shows as
        // "--help" as well.
        SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
        const Ran ran = run(c.program, c.args);
        EXPECT_EQ(ran.status, 0);
        // rfind from position 0 can only match at the start, so this is a prefix test: a usage
        // that starts anywhere else gives npos and fails.
        EXPECT_EQ(ran.out.rfind(c.starts, 0), 0u) << ran.out;
        EXPECT_EQ(ran.err, "");
    }
}

TEST(ProgramCommandLines, AaxHostHelpWithABundleListsItsParameterIDs)
{
    const Ran ran = run(AAX_HOST, {AAX_BUNDLE, "--help"});
    EXPECT_EQ(ran.status, 0);
    const std::vector<std::string> lines = linesOf(ran.out);
    ASSERT_FALSE(lines.empty());
    // The last line quotes each ID exactly as the plug-in names it, index prefix included. The
    // refusals below repeat this same list after an unknown ID.
    EXPECT_EQ(lines.back(), std::string("Parameter IDs of ") + AAX_BUNDLE +
                                ": \"MasterBypassID\", \"0: Output\", \"1: Mix\", \"2: Decay\", \"3: Damp\", "
                                "\"4: Transpose\", \"5: Tune\", \"6: Detune\", \"7: Bypass\"");
}

TEST(ProgramCommandLines, AaxHostRefusesBadArgumentsAndFilesWithOneLine)
{
    const std::string folder = zubtest::makeTempDir("aax-host-args");
    const std::string fifo = folder + "/fifo";
    // Nothing ever writes to this FIFO, so a host that opened and read it would block. An
    // immediate refusal shows the node was judged without reading it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Beyond the largest chunk by one byte (sparse: nothing is written).
    const std::string huge = folder + "/huge";
    std::ofstream(huge).close();
    // 2147483648 is 2^31, one byte past the 2147483647 that the refusal names as the largest
    // chunk. truncate grows the empty file without writing data, so the case costs no disk space.
    ASSERT_EQ(truncate(huge.c_str(), 2147483648LL), 0);
    const std::string tiny = folder + "/tiny";
    // Three bytes, small enough to pass the file checks, for the plug-in itself to refuse below.
    std::ofstream(tiny) << "abc";
    // The list of the plug-in's IDs that each unknown-parameter line must end with.
    const std::string ids =
        "(the plug-in's IDs: \"MasterBypassID\", \"0: Output\", \"1: Mix\", \"2: Decay\", "
        "\"3: Damp\", \"4: Transpose\", \"5: Tune\", \"6: Detune\", \"7: Bypass\")";
    const struct
    {
        std::vector<std::string> args; // after the bundle
        int status;
        std::string line;
    } cases[] = {
        // Parameters the plug-in does not have would change nothing.
        {{"--param", "Mix=1"}, 2, "aax-host: unknown parameter ID \"Mix\" " + ids},
        {{"--param", "1:Mix=1"}, 2, "aax-host: unknown parameter ID \"1:Mix\" " + ids},
        {{"--param", "1: mix=1"}, 2, "aax-host: unknown parameter ID \"1: mix\" " + ids},
        {{"--editor", "--param", "Mix=1"}, 2, "aax-host: unknown parameter ID \"Mix\" " + ids},
        {{"--param", "1: Mix"},
         2,
         "aax-host: --param expects \"ID=VALUE\" with a number as VALUE, got '1: Mix' (see --help)"},
        {{"--param", "1: Mix=loud"},
         2,
         "aax-host: --param expects \"ID=VALUE\" with a number as VALUE, got '1: Mix=loud' (see --help)"},
        // File names that name nothing.
        {{"--save-chunk", ""}, 2, "aax-host: option --save-chunk needs a file name (see --help)"},
        {{"--load-chunk", ""}, 2, "aax-host: option --load-chunk needs a file name (see --help)"},
        {{"--save-chunk"}, 2, "aax-host: option --save-chunk needs a value (see --help)"},
        // Other bad command lines.
        {{"--frames", "many"},
         2,
         "aax-host: frames must be a whole number from 1 to 2147483647, got 'many' (see --help)"},
        {{"--sample-rate", "0"},
         2,
         "aax-host: sample rate must be a number of hertz above 0, got '0' (see --help)"},
        {{"--component", "quad"},
         2,
         "aax-host: component must be mono, stereo or mono-to-stereo, got 'quad' (see --help)"},
        {{"--zoom", "150"}, 2, "aax-host: --zoom needs --editor (see --help)"},
        {{"--editor", "--describe-only"},
         2,
         "aax-host: --editor takes no --describe-only or --save-chunk (see --help)"},
        {{"--loud"}, 2, "aax-host: unknown option --loud (see --help)"},
        {{"second"}, 2, "aax-host: unexpected argument second (see --help)"},
        // Chunk files that are no chunk: refused before anything runs, without waiting or reading.
        {{"--load-chunk", folder + "/missing"},
         1,
         "aax-host: cannot read " + folder + "/missing (No such file or directory)"},
        {{"--load-chunk", folder}, 1, "aax-host: " + folder + " is not a regular file"},
        {{"--load-chunk", "/dev/zero"}, 1, "aax-host: /dev/zero is not a regular file"},
        {{"--load-chunk", fifo}, 1, "aax-host: " + fifo + " is not a regular file"},
        {{"--editor", "--load-chunk", fifo}, 1, "aax-host: " + fifo + " is not a regular file"},
        {{"--load-chunk", huge},
         1,
         "aax-host: " + huge + " is larger than the largest chunk, 2147483647 bytes"},
    };
    for (const auto& c : cases) {
        // Each case adds its arguments after a command line that is valid by itself, so only those
        // arguments can make the run fail. For example, {"--zoom", "150"} gives BUNDLE --component
        // stereo --frames 512 --zoom 150.
        std::vector<std::string> args = {AAX_BUNDLE, "--component", "stereo", "--frames", "512"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.line);
        const Ran ran = run(AAX_HOST, args);
        EXPECT_EQ(ran.status, c.status);
        // Standard error must hold exactly the one line and its newline. Standard output must stay
        // empty, which shows the host printed nothing else before refusing.
        EXPECT_EQ(ran.err, c.line + "\n");
        EXPECT_EQ(ran.out, "");
    }
    // Without a bundle.
    const Ran none = run(AAX_HOST, {});
    // An empty command line is a bad command line (status 2), with its own message.
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "aax-host: no BUNDLE given (see --help)\n");

    // A chunk the plug-in refuses is a failure too, reported once the run has said what it did.
    const Ran refused =
        run(AAX_HOST, {AAX_BUNDLE, "--component", "stereo", "--frames", "512", "--load-chunk", tiny});
    // Unlike the file checks above, this refusal comes after the run starts. Standard output
    // therefore holds the load report while standard error holds the one failure line, both
    // carrying the same code.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "aax-host: the plug-in refused the chunk of " + tiny + ": -20011\n");
    // The report gives the chunk's size as the 3 bytes of the file, so the whole file reached the
    // plug-in.
    EXPECT_NE(refused.out.find("  load 'All ' (3 bytes): -20011\n"), std::string::npos) << refused.out;
}

TEST(ProgramCommandLines, AaxHostLoadsTheChunkItSavedAndSetsAParameterByItsID)
{
    const std::string folder = zubtest::makeTempDir("aax-host-chunk");
    const std::string saved = folder + "/saved.chunk";
    const std::vector<std::string> common = {AAX_BUNDLE, "--component", "stereo", "--frames", "512"};
    std::vector<std::string> save = common;
    // The parameter is set by its full ID, "2: Decay", before the chunk is saved. The report line
    // ending in ": 0" shows the set succeeded.
    save.insert(save.end(), {"--param", "2: Decay=0.75", "--save-chunk", saved});
    const Ran first = run(AAX_HOST, save);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("  set \"2: Decay\" = 0.75: 0\n"), std::string::npos) << first.out;
    struct stat info
    {
    };
    // The size of the file on disk, compared with the size that the second run reports it loaded.
    ASSERT_EQ(stat(saved.c_str(), &info), 0);

    std::vector<std::string> load = common;
    load.insert(load.end(), {"--load-chunk", saved});
    const Ran second = run(AAX_HOST, load);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    // The load report must give exactly the file's size and a result of 0, so the chunk the host
    // saved is one it accepts whole.
    EXPECT_NE(second.out.find("  load 'All ' (" + std::to_string(info.st_size) + " bytes): 0\n"),
              std::string::npos)
        << second.out;
}

TEST(ProgramCommandLines, ManualPathRefusesBadArgumentsWithItsUsage)
{
    const struct
    {
        // Bad command lines give the usage line and status 2; a FILE that names nothing gives
        // status 1 and its own line.
        std::vector<std::string> args;
        int status;
        std::string line;
    } cases[] = {
        {{"--loud"}, 2, "usage: harpenfold-manual-path [FILE | --clear | --help]"},
        {{""}, 2, "usage: harpenfold-manual-path [FILE | --clear | --help]"},
        {{"a", "b"}, 2, "usage: harpenfold-manual-path [FILE | --clear | --help]"},
        {{"/nonexistent-manual.pdf"}, 1, "harpenfold-manual-path: /nonexistent-manual.pdf is no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Ran ran = run(MANUAL_PATH, c.args);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_EQ(ran.err, c.line + "\n");
        EXPECT_EQ(ran.out, "");
    }
}

} // namespace
