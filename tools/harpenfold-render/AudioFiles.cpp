#include "AudioFiles.h"

#include "ZUBWin32.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libsndfile's messages, kept on one line.
std::string oneLine(const char* text)
{
    std::string line = text != nullptr ? text : "unknown error";
    std::replace(line.begin(), line.end(), '\n', ' ');
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// The type given by --type, or else the one the name ends in.
bool formatForPath(const std::string& path, const std::string& type, int& format)
{
    const std::string extension = type.empty() ? extensionOf(path) : type;
    if (strcasecmp(extension.c_str(), "wav") == 0)
        format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    else if (strcasecmp(extension.c_str(), "aif") == 0 || strcasecmp(extension.c_str(), "aiff") == 0)
        format = SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    else if (strcasecmp(extension.c_str(), "flac") == 0)
        format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    else
        return false;
    return true;
}

} // namespace

bool readAudioFile(const std::string& path, AudioData& audio, std::string& error)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0) {
        error = "cannot read input '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "cannot read input '" + path + "': not a file";
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read input '" + path + "': " + oneLine(sf_strerror(nullptr));
        return false;
    }
    if (info.channels < 1 || !(info.samplerate > 0)) {
        sf_close(file);
        error = "cannot read input '" + path + "': no audio channels";
        return false;
    }
    audio = AudioData{};
    audio.sampleRate = double(info.samplerate);
    const bool stereo = info.channels >= 2;
    // Read in pieces, so a header that claims more frames than the file holds costs nothing.
    constexpr sf_count_t kChunkFrames = 8192;
    std::vector<double> chunk(size_t(kChunkFrames) * size_t(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_double(file, chunk.data(), kChunkFrames);
        if (got <= 0)
            break;
        for (sf_count_t n = 0; n < got; ++n) {
            const double* frame = chunk.data() + size_t(n) * size_t(info.channels);
            audio.left.push_back(frame[0]);
            if (stereo)
                audio.right.push_back(frame[1]);
        }
    }
    const int status_code = sf_error(file);
    sf_close(file);
    if (status_code != SF_ERR_NO_ERROR) {
        error = "cannot read input '" + path + "': " + oneLine(sf_error_number(status_code));
        return false;
    }
    return true;
}

bool checkOutputType(const std::string& path, std::string& error, const std::string& type)
{
    int format = 0;
    if (formatForPath(path, type, format))
        return true;
    if (!type.empty())
        error = "unknown output type '" + type + "' (use wav, aif, aiff or flac)";
    else
        error = "cannot write '" + path + "': unknown file type (use .wav, .aif, .aiff or .flac, or --type)";
    return false;
}

bool namesStandardOutput(const std::string& path)
{
    struct stat output
    {
    };
    struct stat named
    {
    };
    // A device (/dev/null, a terminal) keeps no bytes that the lines could spoil.
    return fstat(STDOUT_FILENO, &output) == 0 && !S_ISCHR(output.st_mode) &&
           stat(path.c_str(), &named) == 0 && output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}

bool writeStereoFile(const std::string& path, double sampleRate, const std::vector<double>& left,
                     const std::vector<double>& right, std::string& error, const std::string& type)
{
    int format = 0;
    if (!formatForPath(path, type, format))
        return checkOutputType(path, error, type);

    auto fail = [&](const std::string& reason) {
        error = "cannot write '" + path + "': " + reason;
        return false;
    };
    // The one durable writer: the file is replaced only once the new one is whole on the disk; a
    // device or a pipe is written into.
    zubwin32::FileReplacement output;
    if (const int failed = output.begin(path.c_str(), 0666, zubwin32::SpecialFiles::writeInto))
        return fail(std::strerror(failed));
    // WAV and AIFF go back to their header at the end; FLAC leaves its length open instead.
    if (!output.seekable() && (format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC)
        return fail("WAV and AIFF cannot be written into a pipe (FLAC can)");

    SF_INFO info{};
    info.samplerate = int(sampleRate + 0.5);
    info.channels = 2;
    info.format = format;
    // The descriptor stays the replacement's, whether libsndfile takes it or not.
    SNDFILE* file = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        return fail(oneLine(sf_strerror(nullptr)));
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    constexpr size_t kChunkFrames = 8192;
    std::vector<double> interleaved(kChunkFrames * 2);
    bool written = true;
    for (size_t at = 0; at < left.size() && written; at += kChunkFrames) {
        const size_t count = std::min(kChunkFrames, left.size() - at);
        for (size_t n = 0; n < count; ++n) {
            interleaved[2 * n] = left[at + n];
            interleaved[2 * n + 1] = right[at + n];
        }
        written = sf_writef_double(file, interleaved.data(), sf_count_t(count)) == sf_count_t(count);
    }
    const std::string writeError = written ? std::string() : oneLine(sf_strerror(file));
    // Closing writes the header's final sizes; its failure spoils the file as much as a write's.
    const int closed = sf_close(file);
    if (!written)
        return fail(writeError);
    if (closed != 0)
        return fail(oneLine(sf_error_number(closed)));
    if (const int failed = output.commit())
        return fail(std::strerror(failed));
    return true;
}
