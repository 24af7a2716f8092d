#pragma once

#include <cstdint>
#include <string>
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

// Reads a WAV, AIFF, FLAC or other file libsndfile knows. A file with more than two channels
// gives its first two. On failure returns false with a one-line reason.
bool readAudioFile(const std::string& path, AudioData& audio, std::string& error);

// Whether type (wav, aif, aiff, flac, any case), or when it is empty the output's extension, names
// a type this program writes; otherwise false with a one-line reason.
bool checkOutputType(const std::string& path, std::string& error, const std::string& type = {});

// Whether path names the file or pipe that standard output is (not a device: /dev/null keeps
// nothing that lines printed into it could spoil).
bool namesStandardOutput(const std::string& path);

// Writes a stereo file of the type `type` (or, when it is empty, its extension) names, through
// the durable file writer: the data goes to a temporary file next to the file `path` names
// (through its links; a link stays a link), flushed to the disk and renamed over it only when
// complete, and an existing file keeps its owner, group and permission bits. A failed write
// leaves no file behind and an existing file untouched. A device or pipe (/dev/null,
// /dev/stdout, a FIFO) is written straight into instead; WAV and AIFF, which go back to their
// header, cannot go into a pipe.
bool writeStereoFile(const std::string& path, double sampleRate, const std::vector<double>& left,
                     const std::vector<double>& right, std::string& error, const std::string& type = {});
