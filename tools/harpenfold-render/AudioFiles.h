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

// Whether the output's extension names a type this program writes (.wav, .aif, .aiff, .flac);
// otherwise false with a one-line reason.
bool checkOutputType(const std::string& path, std::string& error);

// Writes a stereo file of the type its extension names, through the durable file writer: the
// data goes to a temporary file next to the file `path` names (through its links; a link stays a
// link), flushed to the disk and renamed over it only when complete, and an existing file keeps
// its permission bits. A failed write leaves no file behind and an existing file untouched.
bool writeStereoFile(const std::string& path, double sampleRate, const std::vector<double>& left,
                     const std::vector<double>& right, std::string& error);
