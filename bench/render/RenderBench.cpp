// harpenfold-render on inputs of 1 s, 10 min and 2 h (stereo, 44.1 kHz, 32-bit float WAV), run as
// a program the way a user runs it: frames per second of the whole run (reading, the engine,
// writing and the durable commit) and the program's peak resident size. The peak should be the
// same for all three lengths: compare the figures within one run.
//
// A 2 h input is 2.5 GB of samples. So that the run needs little disk, every input is a sparse
// file: one second of sound at the start of every minute and holes (silence) between, which
// the program reads like any other samples; the output is FLAC, whose silence takes almost no
// room (about 25 MB for 2 h). Input and output are removed after each run.

#include "TempHome.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int64_t kTailFrames = int64_t(kRate) * 10;

void put16(std::vector<unsigned char>& bytes, uint32_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void put32(std::vector<unsigned char>& bytes, uint32_t value)
{
    put16(bytes, value & 0xffff);
    put16(bytes, value >> 16);
}

// A float WAV of `frames` stereo frames: a plucked-noise second at the start of every minute,
// holes elsewhere. Returns an empty string, or why it could not be made.
std::string writeSparseInput(const std::string& path, int64_t frames)
{
    const uint64_t dataBytes = uint64_t(frames) * kChannels * sizeof(float);
    if (dataBytes > 0xffffffffu - 36)
        return "input too long for a WAV";
    std::vector<unsigned char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    put32(header, uint32_t(36 + dataBytes));
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(header, 16);
    put16(header, 3); // IEEE float
    put16(header, kChannels);
    put32(header, kRate);
    put32(header, kRate * kChannels * sizeof(float));
    put16(header, kChannels * sizeof(float));
    put16(header, 32);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put32(header, uint32_t(dataBytes));

    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::strerror(errno);
    bool ok = write(fd, header.data(), header.size()) == ssize_t(header.size());
    std::vector<float> second(size_t(kRate) * kChannels);
    uint32_t state = 1;
    for (size_t n = 0; n < second.size(); ++n) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24) - 0.5;
        second[n] = float(0.5 * noise * std::exp(-double(n / kChannels) / (0.1 * kRate)));
    }
    for (int64_t at = 0; ok && at < frames; at += int64_t(kRate) * 60) {
        const auto count = size_t(std::min<int64_t>(kRate, frames - at)) * kChannels;
        const auto bytes = ssize_t(count * sizeof(float));
        ok = pwrite(fd, second.data(), size_t(bytes),
                    off_t(header.size() + uint64_t(at) * kChannels * sizeof(float))) == bytes;
    }
    ok = ok && ftruncate(fd, off_t(header.size() + dataBytes)) == 0;
    const int error = ok ? 0 : errno;
    close(fd);
    return ok ? std::string() : std::strerror(error);
}

struct ChildRun
{
    int status = -1;
    long peakKilobytes = 0;
};

// Runs the program and reads its own peak resident size from the kernel when it ends.
ChildRun runRenderer(const std::vector<std::string>& args, const std::string& errors)
{
    std::vector<std::string> all = {HARPENFOLD_RENDER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ChildRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
        run.peakKilobytes = usage.ru_maxrss;
    }
    return run;
}

void BM_RenderFile(benchmark::State& state)
{
    const int64_t seconds = state.range(0);
    const int64_t frames = seconds * kRate;
    const std::string folder = zubtest::makeTempDir("render-bench");
    const std::string input = folder + "/input.wav";
    const std::string output = folder + "/output.flac";
    const std::string errors = folder + "/errors.txt";

    struct statvfs disk
    {
    };
    // The sound of the input and the output (a few kB a second), and room to spare.
    const uint64_t needed = uint64_t(seconds) * 20000 + (64u << 20);
    if (statvfs(folder.c_str(), &disk) == 0 && uint64_t(disk.f_bavail) * disk.f_frsize < needed) {
        state.SkipWithError(("not enough free disk in " + folder).c_str());
        return;
    }
    if (const std::string failed = writeSparseInput(input, frames); !failed.empty()) {
        state.SkipWithError(("cannot write the input: " + failed).c_str());
        return;
    }

    long peakKilobytes = 0;
    double outputBytes = 0.0;
    for (auto _ : state) {
        const ChildRun run = runRenderer({input, "-o", output}, errors);
        if (run.status != 0) {
            state.SkipWithError("harpenfold-render failed (see errors.txt in the temporary folder)");
            break;
        }
        peakKilobytes = std::max(peakKilobytes, run.peakKilobytes);
        struct stat written
        {
        };
        outputBytes = stat(output.c_str(), &written) == 0 ? double(written.st_size) : 0.0;
        unlink(output.c_str());
    }
    unlink(input.c_str());
    state.counters["frames/s"] =
        benchmark::Counter(double(frames + kTailFrames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MB"] = double(peakKilobytes) / 1024.0;
    state.counters["output_MB"] = outputBytes / (1024.0 * 1024.0);
}

BENCHMARK(BM_RenderFile)
    ->ArgName("seconds")
    ->Arg(1)
    ->Arg(10 * 60)
    ->Arg(2 * 60 * 60)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
