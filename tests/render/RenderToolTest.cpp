// harpenfold-render run as a program: its output against the engine run in this process, the
// built-in excitation, and every way a run can fail without leaving a file behind.

#include "TempHome.h"

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the harpenfold-render executable, whose path comes from HARPENFOLD_RENDER, through
// posix_spawn with its stdout and stderr sent to files. Each test then checks the exit code, the
// captured text and the audio the program wrote. Input files come from a seeded generator and are
// read back through libsndfile, so the reference sees the same quantized samples the program will
// read. expectedRender drives ZUBHarpenfoldEffect block by block as the program is expected to.
// Its result is compared sample for sample, or byte for byte through writeReference. Failure tests
// take a filesIn snapshot of their folder before a run and compare it with the folder afterwards.
extern char** environ;

namespace {

// Outcome of one run. exitCode stays -1 when the spawn itself fails or the child ends without
// exiting, for example by a signal.
struct Result
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads a whole file as text. A file that cannot be opened gives an empty string, so a run that
// was never spawned looks like one with no output.
std::string readText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program with `args`, its output captured in files of `scratch`.
Result runTool(const std::vector<std::string>& args, const std::string& scratch)
{
    // argv[0] is the program path itself. The char pointers point into `all`, which must stay
    // alive and unchanged until posix_spawn has returned.
    std::vector<std::string> all = {HARPENFOLD_RENDER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened in the child only, on files in `scratch`, and truncated so
    // text from an earlier run never shows. Callers that compare a folder's contents pass a
    // different scratch folder so these two files do not appear in it.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result result;
    // posix_spawn reports failure through its return value, not errno. Passing environ gives the
    // child this process's environment.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With no child there is nothing to wait for, so exitCode stays -1 and out and err stay empty.
    if (spawned != 0)
        return result;
    int status = 0;
    // The capture files are read only after the child has ended, so they hold everything it wrote.
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

// Sound held in memory. frames() is the sample count divided by channels and gives 0 when channels
// is 0, so an empty Audio never divides by zero.
struct Audio
{
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// `format` is a libsndfile major type OR a subtype. The result is true only if every frame was
// written and the file closed cleanly. The close runs even after a short write.
bool writeAudio(const std::string& path, const Audio& audio, int format)
{
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = audio.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = sf_count_t(audio.frames());
    const bool ok = sf_writef_float(file, audio.samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

// Sizes the buffer to frames times channels and reads the whole file in one call. It is false if
// the file cannot be opened or fewer frames come back than the header gives.
bool readAudio(const std::string& path, Audio& audio)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.samples.resize(size_t(info.frames) * size_t(info.channels));
    const bool ok = sf_readf_float(file, audio.samples.data(), info.frames) == info.frames;
    sf_close(file);
    return ok;
}

// Fills every interleaved sample from one 32-bit linear congruential step. The top 24 bits of the
// state are scaled into [0, 1) and shifted down by 0.5, so samples lie in [-0.5, 0.5). A state of
// 0x80000000 gives 0.5 - 0.5 = 0. The same seed always gives the same samples.
Audio makeInput(int rate, int channels, size_t frames, uint32_t seed)
{
    // Aggregate initialisation: rate, channels, then a zeroed buffer that the loop below
    // overwrites.
    Audio audio{rate, channels, std::vector<float>(frames * size_t(channels))};
    uint32_t state = seed;
    for (float& sample : audio.samples) {
        state = state * 1664525u + 1013904223u;
        sample = float(double(state >> 8) / double(1u << 24) - 0.5);
    }
    return audio;
}

// Lists the names in one folder, without recursing and without "." and "..". A folder that cannot
// be opened gives an empty set.
std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

// What the program should write: the engine driven the same way in this process.
struct Setup
{
    std::vector<std::pair<uint32_t, double>> settings;
    int32_t blockSize = 512;
    bool doubles = false;
    bool hostBypass = false;
};

// The samples the program hands libsndfile, interleaved: the engine's output as doubles.
std::vector<double> expectedRender(const Audio& input, const Setup& setup)
{
    // The order is rate, then parameters, then reset. Settings therefore take effect before the
    // first block, as they must if the program resets after configuring.
    std::unique_ptr<ZUBHarpenfoldEffect> engine(ZUBHarpenfoldEffect::create());
    engine->setSampleRate(input.rate);
    for (const auto& [index, value] : setup.settings)
        engine->setParameter(index, value);
    engine->reset();
    const size_t inFrames = input.frames();
    // The tail is rendered from silence after the input. The tests that compare lengths require
    // getTailSamples to equal ten seconds of the file's rate.
    const size_t total = inFrames + size_t(engine->getTailSamples());
    std::vector<double> out(total * 2);
    // Both double and float buffers are filled every block, but only the set chosen by
    // setup.doubles is passed to the engine.
    std::vector<double> l(size_t(setup.blockSize)), r(size_t(setup.blockSize)), ol(l.size()), orr(l.size());
    std::vector<float> fl(l.size()), fr(l.size()), fol(l.size()), forr(l.size());
    const bool mono = input.channels == 1;
    // The last block is shorter when blockSize does not divide the total. With 2400 input frames
    // at 48000 Hz and a 480000-frame tail, 482400 frames at 256 per block give 1884 full blocks
    // and a last one of 96.
    for (size_t at = 0; at < total; at += size_t(setup.blockSize)) {
        const auto frames = int32_t(std::min(size_t(setup.blockSize), total - at));
        for (int32_t n = 0; n < frames; ++n) {
            const size_t source = at + size_t(n);
            const bool inside = source < inFrames;
            const float left = inside ? input.samples[source * size_t(input.channels)] : 0.0f;
            // For mono input the right buffer holds zeros, but nullptr is passed as the right
            // input, so the engine is the one that treats the input as mono.
            const float right = inside && !mono ? input.samples[source * size_t(input.channels) + 1] : 0.0f;
            l[size_t(n)] = fl[size_t(n)] = left;
            r[size_t(n)] = fr[size_t(n)] = right;
        }
        if (setup.doubles) {
            // The output is always two channels, whatever the input has.
            double* inputs[2] = {l.data(), mono ? nullptr : r.data()};
            double* outputs[2] = {ol.data(), orr.data()};
            if (setup.hostBypass)
                engine->bypassDouble(inputs, outputs, frames);
            else
                engine->processDouble(inputs, outputs, frames);
            for (int32_t n = 0; n < frames; ++n) {
                out[(at + size_t(n)) * 2] = ol[size_t(n)];
                out[(at + size_t(n)) * 2 + 1] = orr[size_t(n)];
            }
        } else {
            float* inputs[2] = {fl.data(), mono ? nullptr : fr.data()};
            float* outputs[2] = {fol.data(), forr.data()};
            if (setup.hostBypass)
                engine->bypassFloat(inputs, outputs, frames);
            else
                engine->processFloat(inputs, outputs, frames);
            for (int32_t n = 0; n < frames; ++n) {
                out[(at + size_t(n)) * 2] = fol[size_t(n)];
                out[(at + size_t(n)) * 2 + 1] = forr[size_t(n)];
            }
        }
    }
    return out;
}

// `args` are the program options for one case, and `setup` is the same configuration written for
// the engine. Any difference between how the program reads an option and what setup states shows
// up as a sample mismatch.
struct RenderCase
{
    const char* name;
    int rate;
    int channels;
    int format;
    std::vector<std::string> args;
    Setup setup;
};

TEST(RenderTool, WritesTheInputAndTheTailAsTheEngineRendersThem)
{
    // The first case mixes the "--set", "-s" and "--set=" forms and upper and lower case names,
    // all expected to reach the same parameters. "--bypass" is expected to set kParamBypass, while
    // "--host-bypass" is expected to call the engine's bypass entry points.
    const RenderCase cases[] = {
        {"stereo WAV with settings",
         48000,
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         {"--set", "Mix=0.8", "-s", "decay=0.6", "--set=TUNE=0.75", "-b", "256"},
         {{{kParamMix, 0.8}, {kParamDecay, 0.6}, {kParamTune, 0.75}}, 256, false, false}},
        {"mono FLAC, 64-bit, odd blocks",
         44100,
         1,
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         {"--double", "--block", "1000", "--set", "Transpose=0.25"},
         {{{kParamTranspose, 0.25}}, 1000, true, false}},
        {"product bypass",
         44100,
         2,
         SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
         {"--bypass", "--set", "Output=1"},
         {{{kParamBypass, 1.0}, {kParamOutput, 1.0}}, 512, false, false}},
        {"host bypass",
         44100,
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         {"--host-bypass", "--double"},
         {{}, 512, true, true}},
    };
    // One folder serves all cases, so each path carries the case index.
    const std::string folder = zubtest::makeTempDir("render");
    // Indexed with the case number, so its order must match `cases`: the input type, not the
    // output, follows the case's format.
    const char* extensions[] = {".wav", ".flac", ".aiff", ".wav"};
    int i = 0;
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The output is always WAV here, which the program writes as 32-bit float (see
        // writeReference), so the float comparison below is exact.
        const std::string inPath = folder + "/in" + std::to_string(i) + extensions[i];
        const std::string outPath = folder + "/out" + std::to_string(i) + ".wav";
        ++i;
        // `i` has already been incremented, so the seeds are 1 to 4. rate / 20 gives 2400 frames
        // at 48000 Hz and 2205 at 44100 Hz.
        Audio input = makeInput(c.rate, c.channels, size_t(c.rate) / 20, uint32_t(i));
        ASSERT_TRUE(writeAudio(inPath, input, c.format));
        Audio stored;
        // The 16-bit FLAC and 24-bit AIFF inputs are quantized on writing, so the engine must be
        // fed the values read back, not the generated ones.
        ASSERT_TRUE(readAudio(inPath, stored)); // what the program will read

        std::vector<std::string> args = {inPath, "-o", outPath};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The scratch files land in `folder` too, which is harmless here because this test does
        // not compare folder contents.
        const Result result = runTool(args, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("wrote " + outPath), std::string::npos) << result.out;
        // Input frames plus ten seconds at the case's rate. The program is expected to print this
        // count on stdout.
        const size_t total = stored.frames() + size_t(c.rate) * 10;
        EXPECT_NE(result.out.find(std::to_string(total) + " frames"), std::string::npos) << result.out;

        Audio output;
        ASSERT_TRUE(readAudio(outPath, output));
        EXPECT_EQ(output.rate, c.rate);
        ASSERT_EQ(output.channels, 2);
        ASSERT_EQ(output.frames(), total);
        const std::vector<double> rendered = expectedRender(stored, c.setup);
        // Narrowing each double to float reproduces what a float WAV stores, so std::equal tests
        // exact equality, not closeness.
        const std::vector<float> expected(rendered.begin(), rendered.end());
        ASSERT_EQ(expected.size(), output.samples.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.samples.begin()));
        // With host bypass, every left sample over the input's length must come through unchanged.
        if (c.setup.hostBypass) {
            for (size_t n = 0; n < stored.frames(); ++n)
                ASSERT_EQ(output.samples[2 * n], stored.samples[2 * n]);
        }
    }
}

// Reads in binary mode so no byte is altered, which the byte-for-byte test needs.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// libsndfile stamps the time of writing into a float file's PEAK chunk: the one part of the
// file that differs between two writes of the same samples.
std::string withoutPeakTime(std::string bytes)
{
    // The chunk is only searched for near the start of the file, and 16 bytes must exist from the
    // tag onward before the four bytes at offset 12 are zeroed. Both files in a comparison pass
    // through this, so the stamped bytes cannot make them differ.
    const size_t peak = bytes.find("PEAK");
    if (peak != std::string::npos && peak < 256 && peak + 16 <= bytes.size())
        bytes.replace(peak + 12, 4, 4, '\0');
    return bytes;
}

// The file the program should write: the samples, written at once as its own writer was given
// them, in the output's type.
bool writeReference(const std::string& path, int rate, const std::vector<double>& interleaved)
{
    // Takes everything from the last dot. Every path passed here has one. Any extension other than
    // .flac and .wav falls to float AIFF.
    const std::string extension = path.substr(path.rfind('.'));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = extension == ".flac"  ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24
                  : extension == ".wav" ? SF_FORMAT_WAV | SF_FORMAT_FLOAT
                                        : SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // Clipping makes libsndfile clamp values beyond full scale when converting to integers instead
    // of wrapping them. The "clipped FLAC" case relies on the program doing the same.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Two channels, so frames are half the samples. They are written in one call, which is the "at
    // once" the program's block-by-block writing must match.
    const auto frames = sf_count_t(interleaved.size() / 2);
    const bool ok = sf_writef_double(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

// The output, byte for byte, whatever the block size, the precision, the mode, the input's
// channels and the output's type: the program writes as it renders, and none of that may show.
struct BytesCase
{
    // Labels the case in SCOPED_TRACE output.
    const char* name;
    int channels;
    // A libsndfile major type OR a subtype. Its major type picks the input file's extension.
    int inputFormat;
    // Multiplies every generated sample. At 3.0 the samples reach about ±1.5, beyond full scale.
    float level;
    std::vector<std::string> args;
    Setup setup;
    // Extension of the output, which also picks the reference's type in writeReference.
    const char* output;
};

TEST(RenderTool, WritesTheSameBytesAsTheWholeRenderWrittenAtOnce)
{
    // 65536 is the largest block the program accepts; the error test expects 65537 to be refused.
    // Block sizes 1, 7, 1000 and 8193 leave a short last block.
    const BytesCase cases[] = {
        {"stereo, 32-bit", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1.0f, {}, {{}, 512, false, false}, ".flac"},
        {"one frame a block",
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1.0f,
         {"-b", "1"},
         {{}, 1, false, false},
         ".wav"},
        {"blocks across the writer's stretches, 64-bit",
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1.0f,
         {"-b", "8193", "--double", "--set", "Decay=0.9"},
         {{{kParamDecay, 0.9}}, 8193, true, false},
         ".aiff"},
        {"largest blocks",
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1.0f,
         {"-b", "65536", "--set", "Mix=0.3"},
         {{{kParamMix, 0.3}}, 65536, false, false},
         ".flac"},
        {"mono FLAC, 64-bit",
         1,
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         1.0f,
         {"--double", "-b", "1000"},
         {{}, 1000, true, false},
         ".flac"},
        {"three channels, odd blocks, product bypass",
         3,
         SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
         1.0f,
         {"-b", "7", "--bypass"},
         {{{kParamBypass, 1.0}}, 7, false, false},
         ".wav"},
        {"host bypass, 64-bit",
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1.0f,
         {"--host-bypass", "--double", "-b", "4096"},
         {{}, 4096, true, true},
         ".aiff"},
        {"clipped FLAC",
         2,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         3.0f,
         {"--set", "Output=1", "--set", "Mix=0"},
         {{{kParamOutput, 1.0}, {kParamMix, 0.0}}, 512, false, false},
         ".flac"},
    };
    const std::string folder = zubtest::makeTempDir("bytes");
    int i = 0;
    // Each case writes its own input, output and reference files, named by index, in one folder.
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string index = std::to_string(i++);
        // Only the major type decides the extension; the subtype bits are masked off.
        const int type = c.inputFormat & SF_FORMAT_TYPEMASK;
        const std::string inPath = folder + "/in" + index +
                                   (type == SF_FORMAT_FLAC   ? ".flac"
                                    : type == SF_FORMAT_AIFF ? ".aiff"
                                                             : ".wav");
        // 3001 frames at 44100 Hz, with the seed already incremented to 1 or more.
        Audio input = makeInput(44100, c.channels, 3001, uint32_t(i));
        for (float& sample : input.samples)
            sample *= c.level;
        ASSERT_TRUE(writeAudio(inPath, input, c.inputFormat));
        Audio stored;
        // The reference is rendered from the read-back samples, for the same quantization reason
        // as in the first test.
        ASSERT_TRUE(readAudio(inPath, stored));

        const std::string outPath = folder + "/out" + index + c.output;
        std::vector<std::string> args = {inPath, "-o", outPath};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result result = runTool(args, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;

        const std::string referencePath = folder + "/reference" + index + c.output;
        // The reference is written at 44100 Hz, the rate every input in this test has.
        ASSERT_TRUE(writeReference(referencePath, 44100, expectedRender(stored, c.setup)));
        const std::string written = withoutPeakTime(fileBytes(outPath));
        const std::string reference = withoutPeakTime(fileBytes(referencePath));
        // Sizes are compared first, so a length mismatch is reported as two numbers instead of two
        // binary dumps.
        ASSERT_EQ(written.size(), reference.size());
        // Whole-string equality inside EXPECT_TRUE keeps the binary contents out of the failure
        // message.
        EXPECT_TRUE(written == reference) << "the bytes differ from the whole render written at once";
    }
}

TEST(RenderTool, RendersTheBuiltInExcitationWithoutInput)
{
    const std::string folder = zubtest::makeTempDir("excitation");
    // `rate` holds extra arguments, and an empty list means no --rate option is given.
    const struct
    {
        std::vector<std::string> rate;
        int expectedRate;
    } cases[] = {{{}, 44100}, {{"--rate", "48000"}, 48000}};
    for (const auto& c : cases) {
        const std::string outPath = folder + "/demo" + std::to_string(c.expectedRate) + ".wav";
        std::vector<std::string> args = {"-o", outPath};
        args.insert(args.end(), c.rate.begin(), c.rate.end());
        const Result result = runTool(args, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("built-in excitation"), std::string::npos) << result.out;

        Audio output;
        ASSERT_TRUE(readAudio(outPath, output));
        EXPECT_EQ(output.rate, c.expectedRate);
        ASSERT_EQ(output.channels, 2);
        // Twelve seconds of frames at the chosen rate, for example 576000 at 48000 Hz.
        EXPECT_EQ(output.frames(), size_t(c.expectedRate) * 12); // two seconds and the tail
        float peak = 0.0f;
        double tailEnergy = 0.0;
        for (size_t n = 0; n < output.samples.size(); ++n) {
            peak = std::max(peak, std::fabs(output.samples[n]));
            // n / 2 is the frame index of sample n. Only frames more than three seconds in count
            // toward the tail energy.
            if (n / 2 > size_t(c.expectedRate) * 3)
                tailEnergy += double(output.samples[n]) * output.samples[n];
        }
        // The peak must show real signal and stay below 4.0, a loose upper bound.
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 4.0f);
        EXPECT_GT(tailEnergy, 0.0) << "the strings ring past the excitation";
    }
}

TEST(RenderTool, HelpPrintsUsage)
{
    const std::string folder = zubtest::makeTempDir("help");
    const Result result = runTool({"--help"}, folder);
    EXPECT_EQ(result.exitCode, 0);
    // rfind with position 0 can only match at the start, so this checks that stdout begins with
    // the usage line.
    EXPECT_EQ(result.out.rfind("Usage: harpenfold-render", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("--set NAME=VALUE"), std::string::npos);
}

// `message` only has to appear somewhere in the error line. The fixed prefix and the single
// newline are checked separately.
struct ErrorCase
{
    const char* name;
    std::vector<std::string> args; // "@" stands for the scratch folder
    const char* message;
};

TEST(RenderTool, FailsWithOneLineAndNoFileLeftBehind)
{
    const std::string folder = zubtest::makeTempDir("errors");
    // A valid two-channel input, so later cases reach option and output checks.
    const std::string good = folder + "/good.wav";
    ASSERT_TRUE(writeAudio(good, makeInput(44100, 2, 400, 5), SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    {
        // Scoped so the file is closed and flushed before the folder snapshot is taken.
        std::ofstream text(folder + "/text.wav");
        text << "this is not audio\n";
    }
    mkdir((folder + "/a-folder.wav").c_str(), 0700);
    // Taken after the fixture files exist, so every case must leave exactly this set behind.
    const std::set<std::string> before = filesIn(folder);

    const std::string out = folder + "/out.wav";
    const ErrorCase cases[] = {
        {"missing input", {folder + "/missing.wav", "-o", out}, "cannot read input"},
        {"input that is not audio", {folder + "/text.wav", "-o", out}, "cannot read input"},
        {"input that is a folder", {folder + "/a-folder.wav", "-o", out}, "cannot read input"},
        {"unknown parameter", {good, "-o", out, "--set", "Shimmer=0.5"}, "unknown parameter 'Shimmer'"},
        {"value above 1", {good, "-o", out, "--set", "Mix=1.5"}, "from 0 to 1"},
        {"value below 0", {good, "-o", out, "--set", "mix=-0.1"}, "from 0 to 1"},
        {"value not a number", {good, "-o", out, "--set", "Mix=nan"}, "from 0 to 1"},
        {"value text", {good, "-o", out, "--set", "Mix=half"}, "from 0 to 1"},
        {"value missing", {good, "-o", out, "--set", "Mix="}, "from 0 to 1"},
        {"no equals sign", {good, "-o", out, "--set", "Mix"}, "NAME=VALUE"},
        {"output folder missing", {good, "-o", folder + "/no/such/folder/out.wav"}, "cannot write"},
        {"output is a folder", {good, "-o", folder + "/a-folder.wav"}, "cannot write"},
        {"unknown output type", {good, "-o", folder + "/out.mp3"}, "unknown file type"},
        {"unknown type given", {good, "-o", out, "--type", "mp3"}, "unknown output type 'mp3'"},
        {"no output", {good}, "no output file"},
        {"block size 0", {good, "-o", out, "-b", "0"}, "block size"},
        {"block size too large", {good, "-o", out, "--block", "65537"}, "block size"},
        {"block size not whole", {good, "-o", out, "--block", "1.5"}, "block size"},
        {"rate out of range", {"-o", out, "--rate", "22050"}, "sample rate"},
        {"rate not whole", {"-o", out, "--rate", "48000.5"}, "sample rate"},
        {"rate unlike the input's", {good, "-o", out, "--rate", "48000"}, "resampling"},
        {"unknown option", {good, "-o", out, "--shimmer"}, "unknown option"},
        {"option without its value", {good, "-o"}, "needs a value"},
        {"two inputs", {good, good, "-o", out}, "more than one input"},
    };
    // Each case gets a fresh scratch folder for its captured output, so those two files never
    // appear in `folder`.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scratch = zubtest::makeTempDir("scratch");
        const Result result = runTool(c.args, scratch);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        // A starts-with check on the fixed prefix of every error line.
        EXPECT_EQ(result.err.rfind("harpenfold-render: error: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Exactly one newline means the whole error is a single line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(filesIn(folder), before) << "a file was left behind";
    }
}

TEST(RenderTool, AFailedRunKeepsTheOldOutputAndASuccessfulOneReplacesIt)
{
    const std::string folder = zubtest::makeTempDir("replace");
    // The pre-existing output holds text that is not audio, so its survival can be checked by
    // exact content.
    const std::string out = folder + "/keep.wav";
    {
        std::ofstream old(out);
        old << "old";
    }
    Result result = runTool({folder + "/missing.wav", "-o", out}, zubtest::makeTempDir("scratch"));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(readText(out), "old");

    // Root bypasses the directory's write permission, so the locked-folder check would not fail
    // for it.
    if (geteuid() != 0) { // root writes anywhere
        const std::string locked = folder + "/locked";
        // 0500 lets the owner read and enter the folder but not create files in it.
        mkdir(locked.c_str(), 0500);
        result = runTool({"-o", locked + "/out.wav"}, zubtest::makeTempDir("scratch"));
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
        EXPECT_TRUE(filesIn(locked).empty());
        // Gives the owner write access back to the folder.
        chmod(locked.c_str(), 0700);
    }

    // A run with no input renders the built-in excitation over the old file.
    result = runTool({"-o", out}, zubtest::makeTempDir("scratch"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Audio output;
    EXPECT_TRUE(readAudio(out, output));
    // The replacement must keep the output's name; no other name for it may appear.
    EXPECT_EQ(filesIn(folder).count("keep.wav"), 1u);
    struct stat status
    {
    };
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = umask(0);
    umask(mask);
    // A new file gets 0666 less the umask; with a umask of 022 that is 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "a rendered file gets a new file's permissions";
}

} // namespace

namespace {

// The frames libsndfile gives of a file before it stops, whether at the end or at damage.
int64_t framesHeld(const std::string& path)
{
    // Returns -1 when libsndfile cannot open the file at all.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1;
    std::vector<float> chunk(size_t(4096) * size_t(info.channels));
    int64_t frames = 0;
    // Reads 4096 frames at a time until a read returns nothing, so the count stops wherever
    // decoding stops.
    for (sf_count_t got; (got = sf_readf_float(file, chunk.data(), 4096)) > 0;)
        frames += got;
    sf_close(file);
    return frames;
}

// XORs `count` bytes from `from` with a nonzero mask, so each byte in range changes. The range is
// clipped at the file's end.
void damage(const std::string& path, size_t from, size_t count)
{
    std::string bytes = fileBytes(path);
    for (size_t at = from; at < std::min(bytes.size(), from + count); ++at)
        bytes[at] = char(bytes[at] ^ 0x5a);
    // Rewrites the whole file in binary mode with the altered bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void cut(const std::string& path, size_t length)
{
    // An ASSERT in a void function only ends this function. The caller's test goes on after a
    // failed truncate.
    ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
}

} // namespace

// A damaged input fails, however far into it the damage lies (the output is written as the
// input is read, and is then dropped); an input that merely stops before the frames its header
// announces renders what it holds and says so; bytes after the last frame are no damage.
TEST(RenderTool, DamagedInputsFailAndInputsCutShortSaySo)
{
    // Two seconds of frames at the 44100 Hz every input here is written with.
    const int64_t flacFrames = 88200;
    const int64_t wavFrames = 48000;
    enum class Damage
    {
        flipToTheEnd,
        flipOneStretch,
        cutTo,
        announceTwice,
        tagAfterTheEnd,
    };
    enum class Outcome
    {
        fails,
        endsEarly,
        whole,
    };
    const struct
    {
        const char* name;
        const char* file;
        int format;
        int64_t frames;
        Damage damage;
        // A fraction of the file's byte length. For cutTo, 0.0 means a fixed 100 bytes instead.
        double where; // part of the file's length
        Outcome outcome;
    } cases[] = {
        {"FLAC, bytes flipped from a quarter in to the end", "flipped.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16, flacFrames, Damage::flipToTheEnd, 0.25, Outcome::fails},
        {"FLAC, one frame damaged near the end", "frame.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, flacFrames,
         Damage::flipOneStretch, 0.8, Outcome::fails},
        {"FLAC cut inside a frame", "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, flacFrames, Damage::cutTo,
         0.6, Outcome::endsEarly},
        {"WAV cut to 100 bytes", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, wavFrames, Damage::cutTo, 0.0,
         Outcome::endsEarly},
        {"WAV whose header announces twice its data", "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, wavFrames,
         Damage::announceTwice, 0.0, Outcome::endsEarly},
        {"AIFF cut inside a frame", "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, wavFrames, Damage::cutTo,
         0.5, Outcome::endsEarly},
        {"FLAC with a tag after its last frame", "tagged.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, flacFrames,
         Damage::tagAfterTheEnd, 0.0, Outcome::whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the snapshot below only holds this case's files.
        const std::string folder = zubtest::makeTempDir("damaged");
        const std::string inPath = folder + "/" + c.file;
        ASSERT_TRUE(writeAudio(inPath, makeInput(44100, 2, size_t(c.frames), 7), c.format));
        const auto length = size_t(fileBytes(inPath).size());
        switch (c.damage) {
        case Damage::flipToTheEnd:
            // Passing the whole length as the count flips everything from the start point to the
            // end.
            damage(inPath, size_t(double(length) * c.where), length);
            break;
        case Damage::flipOneStretch:
            // Eight bytes at 80 percent of the file, so decoding fails close to the end.
            damage(inPath, size_t(double(length) * c.where), 8);
            break;
        case Damage::cutTo:
            cut(inPath, c.where > 0.0 ? size_t(double(length) * c.where) : 100);
            break;
        case Damage::announceTwice: {
            std::string bytes = fileBytes(inPath);
            // Finds the first "data" tag. The four bytes after it are read as the chunk's size,
            // doubled and written back, so the header claims twice the frames the file holds.
            const size_t data = bytes.find("data");
            ASSERT_NE(data, std::string::npos);
            uint32_t size = 0;
            std::memcpy(&size, bytes.data() + data + 4, 4);
            size *= 2;
            std::memcpy(bytes.data() + data + 4, &size, 4);
            std::ofstream(inPath, std::ios::binary | std::ios::trunc) << bytes;
            break;
        }
        case Damage::tagAfterTheEnd: // as some taggers append one (ID3 version 1, 128 bytes)
            // Appends 3 + 124 + 1 = 128 bytes after the last frame.
            std::ofstream(inPath, std::ios::binary | std::ios::app)
                << "TAG" << std::string(124, 'x') << '\x0c';
            break;
        }
        // The frame count the header claims, which the program's messages are expected to print.
        const int64_t announced = c.damage == Damage::announceTwice ? 2 * c.frames : c.frames;
        const int64_t held = framesHeld(inPath);
        ASSERT_GE(held, 0);
        // Checks the damage itself: the readable frames fall short of the announced count exactly
        // when the case does not expect a whole render.
        ASSERT_EQ(held < announced, c.outcome != Outcome::whole);

        const std::string outPath = folder + "/out.wav";
        // An old output is put in place, and the snapshot includes it, so a failed run must leave
        // it alone and a successful one must replace it under the same name.
        std::ofstream(outPath) << "old";
        const std::set<std::string> before = filesIn(folder);
        const Result result = runTool({inPath, "-o", outPath}, zubtest::makeTempDir("scratch"));
        // A whole input prints nothing on stderr; a failure or an early end prints one line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.outcome == Outcome::whole ? 0 : 1)
            << result.err;
        EXPECT_EQ(filesIn(folder), before) << "a file was left behind";
        if (c.outcome == Outcome::fails) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, "");
            const std::string line = "harpenfold-render: error: cannot read input '" + inPath +
                                     "': decoding failed at frame " + std::to_string(held) + " of " +
                                     std::to_string(announced) + ": ";
            EXPECT_EQ(result.err.rfind(line, 0), 0u) << result.err;
            EXPECT_TRUE(fileBytes(outPath) == "old") << "the existing output was replaced";
        } else {
            EXPECT_EQ(result.exitCode, 0);
            if (c.outcome == Outcome::endsEarly) {
                EXPECT_EQ(result.err, "harpenfold-render: warning: '" + inPath + "' ends early: it holds " +
                                          std::to_string(held) + " of the " + std::to_string(announced) +
                                          " frames its header announces; rendered those\n");
            }
            Audio output;
            EXPECT_TRUE(readAudio(outPath, output));
            // The frames held plus ten seconds at 44100 Hz.
            EXPECT_EQ(output.frames(), size_t(held) + 441000);
        }
    }
}

// The tail is ten seconds of the file's own rate, also where the engine runs at another one.
TEST(RenderTool, TheTailIsTenSecondsOfTheFilesRate)
{
    const std::string folder = zubtest::makeTempDir("tail");
    // Two rates, chosen so that the err check below expects a note that the engine runs at a
    // different rate.
    for (const int rate : {8000, 384000}) {
        SCOPED_TRACE(rate);
        const std::string inPath = folder + "/in" + std::to_string(rate) + ".wav";
        const std::string outPath = folder + "/out" + std::to_string(rate) + ".wav";
        // One hundredth of a second: 80 frames at 8000 Hz, 3840 at 384000 Hz.
        const size_t frames = size_t(rate) / 100;
        ASSERT_TRUE(writeAudio(inPath, makeInput(rate, 2, frames, 3), SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        const Result result = runTool({inPath, "-o", outPath}, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("note: the engine runs at"), std::string::npos) << result.err;
        const size_t tail = size_t(rate) * 10;
        // At 8000 Hz stdout must hold "80 + 80000 tail".
        EXPECT_NE(result.out.find(std::to_string(frames) + " + " + std::to_string(tail) + " tail"),
                  std::string::npos)
            << result.out;
        Audio output;
        ASSERT_TRUE(readAudio(outPath, output));
        EXPECT_EQ(output.rate, rate);
        EXPECT_EQ(output.frames(), frames + tail);
    }
}

// A 24-bit FLAC cannot keep what lies beyond full scale: a clipped output says so, with its peak.
TEST(RenderTool, AClippedOutputSaysSo)
{
    const std::string folder = zubtest::makeTempDir("clip");
    const struct
    {
        const char* output;
        std::vector<std::string> settings;
        bool warns;
    } cases[] = {
        {"loud.flac", {"--set", "Output=1", "--set", "Mix=0"}, true},
        {"loud.wav", {"--set", "Output=1", "--set", "Mix=0"}, false}, // floating point keeps it
        {"quiet.flac", {"--set", "Output=0.5", "--set", "Mix=0"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string outPath = folder + "/" + c.output;
        std::vector<std::string> args = {"-o", outPath};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        const Result result = runTool(args, folder);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("wrote " + outPath), std::string::npos);
        // Cases that do not warn must leave stderr entirely empty.
        if (!c.warns) {
            EXPECT_EQ(result.err, "");
            continue;
        }
        // The warning gives the larger of the peaks the levels print.
        double peak = 0.0;
        // Reads the number after every "peak " in stdout, and the largest becomes the peak the
        // warning should name.
        for (size_t at = 0; (at = result.out.find("peak ", at)) != std::string::npos; at += 5)
            peak = std::max(peak, std::stod(result.out.substr(at + 5)));
        ASSERT_GT(peak, 1.0);
        char decibels[32];
        // Converts to decibels with a sign and one decimal: a peak of 2.0 gives 20 × log10(2) ≈
        // 6.02, printed as "+6.0".
        std::snprintf(decibels, sizeof decibels, "%+.1f", 20.0 * std::log10(peak));
        EXPECT_EQ(result.err, "harpenfold-render: warning: '" + outPath + "' is clipped: peak " + decibels +
                                  " dBFS, above full scale\n");
    }
}
