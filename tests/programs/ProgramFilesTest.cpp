// The files the project's programs write, each through the one durable writer: a symbolic link is
// written through (the link stays), a file keeps its permission bits, owner and group, a write
// that fails on the way leaves the old file whole and no temporary file, and every failed write
// gives one line on standard error and a non-zero exit status. A device, a FIFO or a pipe is
// written into and stays what it was. A program interrupted while it writes leaves no temporary
// file, keeps the old file and ends by the signal.

#include "ChildProgram.h"
#include "SpecialNodes.h"
#include "TempHome.h"
#include "ZUBSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/ioctl.h>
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

// Every name below folder with what it is: a link's target, a file's permission bits, owner and
// group.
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
                          : std::to_string(info.st_mode & 07777) + " " + std::to_string(info.st_uid) + ":" +
                                std::to_string(info.st_gid);
    }
    return names;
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

const Program kRender{"harpenfold-render", {HARPENFOLD_RENDER, "-o", "@"}, "out.wav", false, 1, "RIFF"};
const Program kEditor{"harpenfold-editor --render-png",
                      {HARPENFOLD_EDITOR, "--render-png", "@"},
                      "out.png",
                      false,
                      1,
                      "\x89PNG"};
const Program kAaxHost{
    "aax-host --save-chunk",
    {AAX_HOST, AAX_BUNDLE, "--component", "stereo", "--frames", "512", "--save-chunk", "@"},
    "out.chunk",
    false,
    1,
    ""};
const Program kPanelArt{"panel art", {PANEL_ART, "@"}, "FrontPanel.png", true, 7, "\x89PNG"};

// Whether bytes are what the program writes: how its files start, or for a chunk (which starts
// with its size) the product's identifier, twice, that follows.
bool looksWritten(const Program& program, const std::string& bytes)
{
    if (&program == &kAaxHost)
        return bytes.find("zFhQzFhQ") != std::string::npos;
    return !bytes.empty() && bytes.rfind(program.magic, 0) == 0;
}

// The program's command line, with "@" as output.
std::vector<std::string> argumentsFor(const Program& program, const std::string& output)
{
    std::vector<std::string> args(program.args.begin() + 1, program.args.end());
    for (std::string& arg : args)
        if (arg == "@")
            arg = output;
    return args;
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// Reads what a FIFO's reader end has, without waiting.
void drain(int fd, std::string& into)
{
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
        into.append(buffer, size_t(n));
}

// Waits for the program to end while reading the FIFO's reader end, so a program that writes
// more than a pipe holds never waits for the test. The status as a shell gives it, or -1.
int finishReading(zubtest::ChildProgram& child, int fifo, std::string& received)
{
    const auto end = zubtest::TestClock::now() + std::chrono::milliseconds(3 * zubtest::kChildTimeoutMs);
    for (;;) {
        drain(fifo, received);
        const int status = child.waitForExit(10);
        if (status != -1) {
            drain(fifo, received);
            return status;
        }
        if (zubtest::TestClock::now() > end)
            return -1;
    }
}

// Whether the child has ended, leaving it to be reaped by the one who awaits it.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

enum class Situation
{
    throughALink,
    overAPrivateFile,
    aWriteFailsOnTheWay,
    intoAMissingFolder,
};

TEST(ProgramFiles, EveryProgramWritesThroughTheDurableWriter)
{
    const Program& render = kRender;
    const Program& editor = kEditor;
    const Program& aaxHost = kAaxHost;
    // The panel art draws for seconds: only where a file was written in place.
    const Program& panelArt = kPanelArt;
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
    const gid_t group = zubtest::givableGroup();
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
            if (group != gid_t(-1)) {
                ASSERT_EQ(chown(written.c_str(), uid_t(-1), group), 0); // a group's shared file
            }
            ASSERT_EQ(symlink(program.outputIsFolder ? "../real/target" : "real/target", file.c_str()), 0);
            break;
        case Situation::overAPrivateFile:
            std::ofstream(file) << "old";
            chmod(file.c_str(), 0600);
            if (geteuid() == 0) {
                ASSERT_EQ(chown(file.c_str(), 54321, 54321), 0); // another user's file, written by root
            }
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
            << "no file appears or goes, every link stays, every file keeps its bits, owner and group";
        if (failing) {
            EXPECT_NE(run.status, 0);
            EXPECT_EQ(contentOf(written), oldContent) << "the old file is whole";
            const std::vector<std::string> lines = zubtest::linesOf(run.errors);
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

// A device, a FIFO, a socket or the program's standard output as the output: never replaced by a
// file. A device or a FIFO (also through a link) and a pipe get the bytes written into them; what
// cannot be written into (a socket, a WAV into a pipe) is one line and a failure. Afterwards every
// node is what it was, and no temporary file is left.
TEST(ProgramFiles, DevicesFifosAndPipesAreWrittenIntoNeverReplaced)
{
    enum class Node
    {
        device, // a twin of /dev/null (only root makes one)
        fifo,   // with a reader
        socket,
        standardOutput, // -o /dev/stdout, standard output being a pipe
    };
    struct Case
    {
        const Program& program;
        Node node;
        bool throughLink;
        const char* file;               // the node's name in the case's folder (null: the program's)
        std::vector<std::string> extra; // further arguments
        const char* failure;            // what the one line says (null: the write works)
        const char* magic = nullptr;    // how the bytes start (null: as the program's files do)
    };
    const std::string noAddress = std::strerror(ENXIO);
    const Case cases[] = {
        {kRender, Node::device, false, nullptr, {}, nullptr},
        {kRender, Node::device, true, nullptr, {}, nullptr},
        {kRender, Node::fifo, false, "out.flac", {}, nullptr, "fLaC"},
        {kRender, Node::fifo, true, "out.flac", {}, nullptr, "fLaC"},
        {kRender, Node::fifo, false, nullptr, {}, "WAV and AIFF cannot be written into a pipe"},
        {kRender, Node::socket, false, nullptr, {}, noAddress.c_str()},
        {kRender, Node::standardOutput, false, nullptr, {"-t", "flac"}, nullptr, "fLaC"},
        {kEditor, Node::device, true, nullptr, {}, nullptr},
        {kEditor, Node::fifo, false, nullptr, {}, nullptr},
        {kEditor, Node::socket, true, nullptr, {}, noAddress.c_str()},
        {kEditor, Node::standardOutput, false, nullptr, {}, nullptr},
        {kAaxHost, Node::device, false, nullptr, {}, nullptr},
        {kAaxHost, Node::fifo, true, nullptr, {}, nullptr},
        {kAaxHost, Node::socket, false, nullptr, {}, noAddress.c_str()},
        {kAaxHost, Node::standardOutput, false, nullptr, {}, nullptr},
        {kPanelArt, Node::fifo, false, nullptr, {}, nullptr},
    };
    const char* nodeNames[] = {"a device", "a FIFO", "a socket", "/dev/stdout into a pipe"};
    int skipped = 0;
    for (const Case& c : cases) {
        const Program& program = c.program;
        SCOPED_TRACE(std::string(program.name) + ", " + (c.throughLink ? "a link to " : "") +
                     nodeNames[int(c.node)]);
        const std::string folder = zubtest::makeTempDir("nodes");
        const std::string output = program.outputIsFolder ? folder + "/art" : folder;
        std::filesystem::create_directory(output);
        const std::string file = output + "/" + (c.file ? c.file : program.file);
        const std::string node = c.throughLink ? folder + "/node" : file;
        int reader = -1;
        if (c.node != Node::standardOutput) {
            const zubtest::NodeKind kind = c.node == Node::device ? zubtest::NodeKind::device
                                           : c.node == Node::fifo ? zubtest::NodeKind::fifo
                                                                  : zubtest::NodeKind::socket;
            if (const int error = zubtest::makeNode(kind, node)) {
                ASSERT_EQ(c.node, Node::device) << std::strerror(error);
                ++skipped;
                continue;
            }
            if (c.throughLink) {
                ASSERT_EQ(symlink(program.outputIsFolder ? "../node" : "node", file.c_str()), 0);
            }
            if (c.node == Node::fifo)
                reader = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        const zubtest::NodeIdentity before = zubtest::identityOf(node);
        const std::map<std::string, std::string> listed = listing(folder);

        std::string target = program.outputIsFolder ? output : file;
        if (c.node == Node::standardOutput)
            target = "/dev/stdout";
        std::vector<std::string> args = argumentsFor(program, target);
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        zubtest::ChildProgram child(program.args[0].c_str(), args);
        ASSERT_TRUE(child.started());
        std::string received;
        const int status = finishReading(child, reader, received);
        if (reader >= 0)
            close(reader);
        if (c.node == Node::standardOutput)
            received = child.out();

        if (c.node != Node::standardOutput) {
            EXPECT_EQ(zubtest::identityOf(node), before) << "the node is what it was";
        }
        std::map<std::string, std::string> after = listing(folder);
        if (program.outputIsFolder && !c.failure) {
            for (auto it = after.begin(); it != after.end();)
                it = listed.count(it->first) ? std::next(it) : after.erase(it); // the other pictures
        }
        EXPECT_EQ(after, listed) << "no temporary file is left, every link stays";
        const std::vector<std::string> lines = zubtest::linesOf(child.err());
        if (c.failure) {
            EXPECT_NE(status, 0);
            EXPECT_EQ(lines.size(), 1u) << child.err();
            for (const std::string& line : lines) {
                EXPECT_NE(line.find("cannot write"), std::string::npos) << line;
                EXPECT_NE(line.find(c.failure), std::string::npos) << line;
            }
        } else {
            EXPECT_EQ(status, 0) << child.err();
            EXPECT_EQ(child.err().find("error"), std::string::npos) << child.err();
            if (c.node != Node::device) {
                EXPECT_TRUE(c.magic ? received.rfind(c.magic, 0) == 0 : looksWritten(program, received))
                    << received.size() << " bytes";
            }
        }
        if (&program == &kRender && c.node == Node::standardOutput) {
            EXPECT_EQ(received.find("wrote"), std::string::npos) << "its own lines are not part of the audio";
        }
        if (&program == &kAaxHost && c.node == Node::standardOutput) {
            EXPECT_EQ(received.find("chunk 'All '"), std::string::npos)
                << "its report is not part of the chunk";
            EXPECT_NE(child.err().find("chunk 'All '"), std::string::npos)
                << "the report goes to standard error";
        }
    }
    if (skipped > 0)
        GTEST_SKIP() << skipped << " cases need root, which alone makes device nodes";
}

// SIGINT, SIGTERM and SIGHUP while a program writes: it ends by that signal (the shell's status 128
// + its number) with one line on standard error, its temporary file removed and the old file
// whole. The program is caught with its temporary file written (a disk that does not finish
// flushing), or blocked on a FIFO whose reader does not read.
TEST(ProgramFiles, AnInterruptedWriteLeavesNoTemporaryFileAndKeepsTheOldFile)
{
    struct Case
    {
        const Program& program;
        int signal;
        const char* name;
        bool slowReader; // else the flush of the temporary file never ends
    };
    const Case cases[] = {
        {kRender, SIGINT, "SIGINT", false},   {kRender, SIGTERM, "SIGTERM", true},
        {kEditor, SIGTERM, "SIGTERM", false}, {kEditor, SIGHUP, "SIGHUP", true},
        {kAaxHost, SIGHUP, "SIGHUP", false},  {kAaxHost, SIGINT, "SIGINT", false},
    };
    for (const Case& c : cases) {
        const Program& program = c.program;
        SCOPED_TRACE(std::string(program.name) + ", " + c.name + (c.slowReader ? ", a slow reader" : ""));
        const std::string folder = std::filesystem::canonical(zubtest::makeTempDir("interrupted"));
        const std::string file =
            folder + "/" + (c.slowReader && &program == &kRender ? std::string("out.flac") : program.file);
        int reader = -1;
        if (c.slowReader) {
            ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
            reader = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } else {
            std::ofstream(file) << "old";
        }
        const zubtest::NodeIdentity before = zubtest::identityOf(file);

        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (c.slowReader || (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("ASAN_OPTIONS=", 0) != 0))
                env.push_back(text); // the first of two entries of a name would win
        }
        if (!c.slowReader) {
            env.push_back(std::string("LD_PRELOAD=") + HELD_FLUSH);
            env.push_back("ZUB_HELD_FLUSH_FOLDER=" + folder);
            // The sanitizers' runtime would want to come first; the held flush comes before it.
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
        }
        zubtest::ChildProgram child(program.args[0].c_str(), argumentsFor(program, file), &env);
        ASSERT_TRUE(child.started());
        // Caught while it writes: its temporary file is there, or its first bytes are in the FIFO
        // (which cannot take the rest: the program cannot end before it is signalled).
        const bool writing = zubtest::waitUntil(
            [&] {
                if (hasEnded(child.getPid()))
                    return true;
                if (c.slowReader) {
                    int queued = 0;
                    return ioctl(reader, FIONREAD, &queued) == 0 && queued > 0;
                }
                for (const std::string& name : namesIn(folder))
                    if (name.rfind(".zub-save-", 0) == 0)
                        return true;
                return false;
            },
            3 * zubtest::kChildTimeoutMs);
        if (!writing || hasEnded(child.getPid())) {
            const int status = child.waitForExit();
            FAIL() << "not caught writing: status " << status << ", " << child.err();
        }
        ASSERT_EQ(kill(child.getPid(), c.signal), 0);
        EXPECT_EQ(child.waitForExit(), 128 + c.signal);
        if (reader >= 0)
            close(reader);

        EXPECT_EQ(
            zubtest::linesOf(child.err()),
            std::vector<std::string>{std::string(program.args[0].substr(program.args[0].rfind('/') + 1)) +
                                     ": error: interrupted by " + c.name});
        EXPECT_EQ(namesIn(folder), std::set<std::string>{file.substr(folder.size() + 1)})
            << "no temporary file";
        EXPECT_EQ(zubtest::identityOf(file), before);
        if (!c.slowReader) {
            EXPECT_EQ(contentOf(file), "old");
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
