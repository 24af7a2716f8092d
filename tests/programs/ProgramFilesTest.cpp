// The files the project's programs write, each through the one durable writer: a symbolic link is
// written through (the link stays), a file keeps its permission bits, a write that fails on the
// way leaves the old file whole and no temporary file, and every failed write gives one line on
// standard error and a non-zero exit status.

#include "TempHome.h"
#include "ZUBSettings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ProgramRun
{
    int status = -1; // the exit status, or -1 when the program did not exit by itself
    std::string errors;
};

// Runs the program with its standard output thrown away. fileSizeLimit > 0 limits every file
// the program writes to that many bytes, as a full disk would (writes beyond fail with EFBIG).
ProgramRun runProgram(std::vector<std::string> args, rlim_t fileSizeLimit)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    ProgramRun run;
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        if (fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(pipeEnds[1], 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.errors.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every name below folder with what it is: a link's target, a file's permission bits.
std::map<std::string, std::string> listing(const std::string& folder)
{
    std::map<std::string, std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info
        {
        };
        lstat(entry.path().c_str(), &info);
        const std::string name = entry.path().lexically_relative(folder).string();
        names[name] = S_ISLNK(info.st_mode)
                          ? "link to " + std::filesystem::read_symlink(entry.path()).string()
                          : std::to_string(info.st_mode & 07777);
    }
    return names;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

struct Program
{
    const char* name;
    std::vector<std::string> args; // "@" stands for the output: a file, or the folder (panel art)
    const char* file;              // the output file in the case's folder
    bool outputIsFolder;           // the program is given the folder and writes `files` files in it
    int files;
    const char* magic; // how the new content starts
};

enum class Situation
{
    throughALink,
    overAPrivateFile,
    aWriteFailsOnTheWay,
    intoAMissingFolder,
};

TEST(ProgramFiles, EveryProgramWritesThroughTheDurableWriter)
{
    const Program render{"harpenfold-render", {HARPENFOLD_RENDER, "-o", "@"}, "out.wav", false, 1, "RIFF"};
    const Program editor{"harpenfold-editor --render-png",
                         {HARPENFOLD_EDITOR, "--render-png", "@"},
                         "out.png",
                         false,
                         1,
                         "\x89PNG"};
    const Program aaxHost{
        "aax-host --save-chunk",
        {AAX_HOST, AAX_BUNDLE, "--component", "stereo", "--frames", "512", "--save-chunk", "@"},
        "out.chunk",
        false,
        1,
        ""};
    // The panel art draws for seconds: only where a file was written in place.
    const Program panelArt{"panel art", {PANEL_ART, "@"}, "FrontPanel.png", true, 7, "\x89PNG"};
    const struct
    {
        const Program& program;
        Situation situation;
    } cases[] = {
        {render, Situation::throughALink},          {render, Situation::overAPrivateFile},
        {render, Situation::aWriteFailsOnTheWay},   {render, Situation::intoAMissingFolder},
        {editor, Situation::throughALink},          {editor, Situation::overAPrivateFile},
        {editor, Situation::aWriteFailsOnTheWay},   {editor, Situation::intoAMissingFolder},
        {aaxHost, Situation::throughALink},         {aaxHost, Situation::overAPrivateFile},
        {aaxHost, Situation::aWriteFailsOnTheWay},  {aaxHost, Situation::intoAMissingFolder},
        {panelArt, Situation::aWriteFailsOnTheWay},
    };
    const char* situations[] = {"through a link", "over a private file", "a write that fails on the way",
                                "into a folder that does not exist"};
    for (const auto& c : cases) {
        const Program& program = c.program;
        SCOPED_TRACE(std::string(program.name) + ", " + situations[int(c.situation)]);
        const std::string folder = zubtest::makeTempDir("program");
        const std::string output = program.outputIsFolder ? folder + "/art" : folder;
        std::filesystem::create_directory(output);
        const std::string file = output + "/" + program.file;
        std::string written = file; // where the new bytes land
        switch (c.situation) {
        case Situation::throughALink:
            std::filesystem::create_directory(folder + "/real");
            written = folder + "/real/target";
            std::ofstream(written) << "old";
            chmod(written.c_str(), 0640);
            ASSERT_EQ(symlink(program.outputIsFolder ? "../real/target" : "real/target", file.c_str()), 0);
            break;
        case Situation::overAPrivateFile:
            std::ofstream(file) << "old";
            chmod(file.c_str(), 0600);
            break;
        case Situation::aWriteFailsOnTheWay:
            std::ofstream(file) << "old";
            chmod(file.c_str(), 0644);
            break;
        case Situation::intoAMissingFolder:
            break;
        }
        const std::map<std::string, std::string> before = listing(folder);
        const std::string oldContent = contentOf(written);

        // What the program is told to write: the file, or the panel art's folder.
        std::string target = program.outputIsFolder ? output : file;
        if (c.situation == Situation::intoAMissingFolder)
            target = program.outputIsFolder ? folder + "/missing" : folder + "/missing/" + program.file;
        std::vector<std::string> args = program.args;
        for (std::string& arg : args)
            if (arg == "@")
                arg = target;
        const bool failing =
            c.situation == Situation::aWriteFailsOnTheWay || c.situation == Situation::intoAMissingFolder;
        const ProgramRun run = runProgram(args, c.situation == Situation::aWriteFailsOnTheWay ? 64 : 0);

        EXPECT_EQ(listing(folder), before)
            << "no file appears or goes, every link stays, every file keeps its bits";
        if (failing) {
            EXPECT_NE(run.status, 0);
            EXPECT_EQ(contentOf(written), oldContent) << "the old file is whole";
            const std::vector<std::string> lines = linesOf(run.errors);
            EXPECT_EQ(int(lines.size()), program.files) << run.errors;
            for (const std::string& line : lines)
                EXPECT_NE(line.find("cannot write"), std::string::npos) << line;
        } else {
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
            const std::string content = contentOf(written);
            EXPECT_NE(content, oldContent);
            EXPECT_EQ(content.rfind(program.magic, 0), 0u) << "the new file is where the link leads";
        }
    }
}

// Every name below folder (and the folder) with its kind, size and modification time.
std::map<std::string, std::string> stamps(const std::string& folder)
{
    std::map<std::string, std::string> names;
    auto note = [&](const std::string& path, const std::string& name) {
        struct stat info
        {
        };
        lstat(path.c_str(), &info);
        names[name] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                      std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    };
    note(folder, ".");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        note(entry.path().string(), entry.path().lexically_relative(folder).string());
    return names;
}

// The width and height a PNG's header gives.
std::pair<uint32_t, uint32_t> pngSize(const std::string& content)
{
    if (content.size() < 24)
        return {0, 0};
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(content[at])) << 24 | uint32_t(uint8_t(content[at + 1])) << 16 |
               uint32_t(uint8_t(content[at + 2])) << 8 | uint32_t(uint8_t(content[at + 3]));
    };
    return {word(16), word(20)};
}

TEST(ProgramFiles, TheEditorsPictureReadsTheSettingsAndLeavesTheHomeAsItWas)
{
    const std::string pictures = zubtest::makeTempDir("pictures");
    for (const bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings ? "a home with the settings stored" : "an empty home");
        // A home of its own (HOME and the XDG folders), which the program inherits.
        const std::string home = zubtest::useTemporaryHome();
        if (withSettings) {
            ASSERT_EQ(writeRegistrySetting(kSettingZoom, 0.15), 0); // 150 %
            ASSERT_EQ(writeRegistrySetting(kSettingHints, 0.0), 0);
        }
        const std::map<std::string, std::string> before = stamps(home);
        const std::string picture = pictures + (withSettings ? "/stored.png" : "/default.png");
        const ProgramRun run = runProgram({HARPENFOLD_EDITOR, "--render-png", picture}, 0);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(stamps(home), before) << "nothing made, written or touched in the home";
        // At the zoom last chosen (the window of 435 x 379 pixels at 100 %).
        const std::pair<uint32_t, uint32_t> size = pngSize(contentOf(picture));
        EXPECT_EQ(size, withSettings ? std::make_pair(652u, 568u) : std::make_pair(435u, 379u));
    }
}

} // namespace
