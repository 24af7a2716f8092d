#pragma once

#include "ZUBWin32.h"

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Planar audio in memory: one or two channels of doubles.
struct AudioData
{
    double sampleRate = 0.0;
    std::vector<double> left;
    std::vector<double> right; // empty for mono
    bool isMono() const { return right.empty(); }
    int64_t frames() const { return int64_t(left.size()); }
};

// Where a render's input comes from, a stretch at a time, so that no input is ever held whole.
class AudioSource
{
public:
    virtual ~AudioSource() = default;
    virtual double sampleRate() const = 0;
    virtual bool isMono() const = 0;
    // Fills up to `frames` frames of `left` and, unless mono, of `right`. Returns how many it
    // filled (fewer only at the end of the input, 0 after it), or -1 with a one-line reason.
    virtual int64_t read(double* left, double* right, int64_t frames, std::string& error) = 0;
};

// Audio already in memory (the built-in excitation).
class MemorySource final : public AudioSource
{
public:
    explicit MemorySource(AudioData audio) : audio(std::move(audio)) {}
    double sampleRate() const override { return audio.sampleRate; }
    bool isMono() const override { return audio.isMono(); }
    int64_t read(double* left, double* right, int64_t frames, std::string& error) override;

private:
    AudioData audio;
    int64_t position = 0;
};

// A WAV, AIFF, FLAC or other file libsndfile knows, read a stretch at a time. Of a file with
// more than two channels the first two are read.
//
// A file that simply stops before the frames its header announces (cut short on the way) reads
// to its end; shortfall() then says so. A decoding error before the end of the file's bytes is
// a failure of read(). libsndfile keeps a FLAC stream's error only until the next read and goes
// on reading after some of them, so every read is checked, not only the last one.
class AudioFileReader final : public AudioSource
{
public:
    AudioFileReader() = default;
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // On failure returns false with a one-line reason.
    bool open(const std::string& path, std::string& error);
    double sampleRate() const override { return rate; }
    bool isMono() const override { return channels == 1; }
    int64_t read(double* left, double* right, int64_t frames, std::string& error) override;
    // Once read() has come to the end: a one-line note when the file held fewer frames than its
    // header announces, otherwise empty.
    std::string shortfall() const;

private:
    bool refill(std::string& error);
    bool atEndOfFile() const;
    int64_t announcedByHeader(const SF_INFO& info);

    std::string path;
    std::FILE* input = nullptr; // read by libsndfile through its descriptor alone
    int descriptor = -1;
    SNDFILE* file = nullptr;
    double rate = 0.0;
    int channels = 0;
    int64_t announced = -1;          // frames the header announces; -1 when it names none
    std::vector<double> interleaved; // the stretch last decoded
    int64_t bufferedFrames = 0;      // in `interleaved`
    int64_t bufferPosition = 0;      // the next frame of `interleaved` to hand out
    int64_t decodedFrames = 0;       // frames decoded from the file so far
    bool ended = false;
};

// Whether type (wav, aif, aiff, flac, any case), or when it is empty the output's extension, names
// a type this program writes; otherwise false with a one-line reason.
bool checkOutputType(const std::string& path, std::string& error, const std::string& type = {});

// Whether the output's type keeps samples beyond full scale (floating point) or clips them.
bool outputClips(const std::string& path, const std::string& type = {});

// Writes a stereo file of the type `type` (or, when it is empty, its extension) names, a stretch
// at a time, through the durable file writer: the data goes to a temporary file next to the file
// `path` names (through its links; a link stays a link), flushed to the disk and renamed over it
// only by finish(), and an existing file keeps its owner, group and permission bits. A writer
// destroyed before finish() leaves no file behind and an existing file untouched, so a render
// that fails late changes nothing. A device or pipe (/dev/null, /dev/stdout, a FIFO) is written
// straight into instead; WAV and AIFF, which go back to their header, cannot go into a pipe.
class StereoFileWriter
{
public:
    StereoFileWriter() = default;
    ~StereoFileWriter();
    StereoFileWriter(const StereoFileWriter&) = delete;
    StereoFileWriter& operator=(const StereoFileWriter&) = delete;

    // Each returns false with a one-line reason on failure.
    bool begin(const std::string& path, double sampleRate, std::string& error, const std::string& type = {});
    bool write(const double* left, const double* right, int64_t frames, std::string& error);
    bool finish(std::string& error);

private:
    bool flush(std::string& error);
    bool fail(const std::string& reason, std::string& error);

    std::string path;
    zubwin32::FileReplacement output;
    SNDFILE* file = nullptr;
    std::vector<double> interleaved;
    size_t bufferedFrames = 0;
};
