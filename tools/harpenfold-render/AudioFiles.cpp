#include "AudioFiles.h"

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

// Bytes one sample takes in a WAV's data chunk, for the encodings that give every sample the
// same width; 0 for the others.
int bytesPerSample(int encoding)
{
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Frames per decoded stretch: about the 8192 stereo frames of earlier versions, fewer for files
// of many channels so that the stretch stays small.
constexpr int64_t kStretchSamples = 16384;
// Frames the writer gathers before it hands them to libsndfile.
constexpr size_t kWriteFrames = 8192;

} // namespace

int64_t MemorySource::read(double* left, double* right, int64_t frames, std::string&)
{
    const int64_t count = std::clamp<int64_t>(audio.frames() - position, 0, frames);
    std::copy_n(audio.left.begin() + position, count, left);
    if (!audio.isMono())
        std::copy_n(audio.right.begin() + position, count, right);
    position += count;
    return count;
}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close(file);
    if (input != nullptr)
        std::fclose(input);
}

bool AudioFileReader::open(const std::string& inputPath, std::string& error)
{
    path = inputPath;
    auto fail = [&](const std::string& reason) {
        error = "cannot read input '" + path + "': " + reason;
        return false;
    };
    // As the product opens what it reads: a regular file only, and a FIFO never waited for.
    input = zubwin32::openFileForReading(path.c_str());
    if (input == nullptr)
        return fail(errno == EINVAL ? "not a file" : std::strerror(errno));
    descriptor = fileno(input);

    SF_INFO info{};
    // The descriptor stays ours: where libsndfile stands in it tells a file cut short from a
    // damaged one.
    file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (file == nullptr)
        return fail(oneLine(sf_strerror(nullptr)));
    if (info.channels < 1 || !(info.samplerate > 0))
        return fail("no audio channels");
    rate = double(info.samplerate);
    channels = info.channels;
    announced = announcedByHeader(info);
    interleaved.resize(size_t(std::max<int64_t>(1, kStretchSamples / channels)) * size_t(channels));
    return true;
}

int64_t AudioFileReader::announcedByHeader(const SF_INFO& info)
{
    int64_t frames = info.frames == SF_COUNT_MAX ? -1 : int64_t(info.frames);
    // libsndfile shortens a WAV's or an AIFF's frame count to what the file holds; what the
    // header itself announces is in its chunks.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) {
        const int width = bytesPerSample(info.format & SF_FORMAT_SUBMASK);
        SF_CHUNK_INFO chunk{};
        std::memcpy(chunk.id, "data", 4);
        chunk.id_size = 4;
        SF_CHUNK_ITERATOR* found = sf_get_chunk_iterator(file, &chunk);
        if (width > 0 && found != nullptr && sf_get_chunk_size(found, &chunk) == SF_ERR_NO_ERROR)
            frames = std::max(frames, int64_t(chunk.datalen) / (int64_t(width) * channels));
    } else if (major == SF_FORMAT_AIFF) {
        // The COMM chunk counts the frames: two bytes of channel count, then four of frames.
        SF_CHUNK_INFO chunk{};
        std::memcpy(chunk.id, "COMM", 4);
        chunk.id_size = 4;
        SF_CHUNK_ITERATOR* found = sf_get_chunk_iterator(file, &chunk);
        unsigned char bytes[64] = {};
        if (found != nullptr && sf_get_chunk_size(found, &chunk) == SF_ERR_NO_ERROR && chunk.datalen >= 6 &&
            chunk.datalen <= sizeof bytes) {
            chunk.data = bytes;
            if (sf_get_chunk_data(found, &chunk) == SF_ERR_NO_ERROR) {
                const int64_t counted = int64_t(bytes[2]) << 24 | int64_t(bytes[3]) << 16 |
                                        int64_t(bytes[4]) << 8 | int64_t(bytes[5]);
                frames = std::max(frames, counted);
            }
        }
    }
    return frames;
}

bool AudioFileReader::atEndOfFile() const
{
    struct stat status
    {
    };
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    return position >= 0 && fstat(descriptor, &status) == 0 && position >= status.st_size;
}

bool AudioFileReader::refill(std::string& error)
{
    bufferPosition = 0;
    bufferedFrames = 0;
    const auto wanted = sf_count_t(interleaved.size() / size_t(channels));
    const sf_count_t got = std::max<sf_count_t>(0, sf_readf_double(file, interleaved.data(), wanted));
    // Asked at once: the next read clears it.
    const int status = sf_error(file);
    if (status != SF_ERR_NO_ERROR && !(got < wanted && atEndOfFile())) {
        // A decoder that complains with bytes still to come met damage (when it runs out of
        // bytes inside the last frame, the file was cut short: that is not an error).
        std::string reason = oneLine(sf_error_number(status));
        if (reason.rfind("Error : ", 0) == 0)
            reason.erase(0, 8);
        const std::string of = announced >= 0 ? " of " + std::to_string(announced) : std::string();
        error = "cannot read input '" + path + "': decoding failed at frame " +
                std::to_string(decodedFrames + got) + of + ": " + reason;
        return false;
    }
    bufferedFrames = got;
    decodedFrames += got;
    ended = got < wanted;
    return true;
}

int64_t AudioFileReader::read(double* left, double* right, int64_t frames, std::string& error)
{
    int64_t filled = 0;
    while (filled < frames) {
        if (bufferPosition == bufferedFrames) {
            if (ended)
                break;
            if (!refill(error))
                return -1;
            continue;
        }
        const int64_t count = std::min(frames - filled, bufferedFrames - bufferPosition);
        const double* frame = interleaved.data() + size_t(bufferPosition) * size_t(channels);
        for (int64_t n = 0; n < count; ++n, frame += channels) {
            left[filled + n] = frame[0];
            if (channels > 1)
                right[filled + n] = frame[1];
        }
        filled += count;
        bufferPosition += count;
    }
    return filled;
}

std::string AudioFileReader::shortfall() const
{
    if (!ended || announced < 0 || decodedFrames >= announced)
        return {};
    return "'" + path + "' ends early: it holds " + std::to_string(decodedFrames) + " of the " +
           std::to_string(announced) + " frames its header announces; rendered those";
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

bool outputClips(const std::string& path, const std::string& type)
{
    int format = 0;
    return formatForPath(path, type, format) && (format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT;
}

StereoFileWriter::~StereoFileWriter()
{
    // Unfinished: the replacement (a member) drops its temporary file after this.
    if (file != nullptr)
        sf_close(file);
}

bool StereoFileWriter::fail(const std::string& reason, std::string& error)
{
    error = "cannot write '" + path + "': " + reason;
    return false;
}

bool StereoFileWriter::begin(const std::string& outputPath, double sampleRate, std::string& error,
                             const std::string& type)
{
    path = outputPath;
    int format = 0;
    if (!formatForPath(path, type, format))
        return checkOutputType(path, error, type);
    // The one durable writer: the file is replaced only once the new one is whole on the disk; a
    // device or a pipe is written into.
    if (const int failed = output.begin(path.c_str(), 0666, zubwin32::SpecialFiles::writeInto))
        return fail(std::strerror(failed), error);
    // WAV and AIFF go back to their header at the end; FLAC leaves its length open instead.
    if (!output.seekable() && (format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC)
        return fail("WAV and AIFF cannot be written into a pipe (FLAC can)", error);

    SF_INFO info{};
    info.samplerate = int(sampleRate + 0.5);
    info.channels = 2;
    info.format = format;
    // The descriptor stays the replacement's, whether libsndfile takes it or not.
    file = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        return fail(oneLine(sf_strerror(nullptr)), error);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    interleaved.resize(kWriteFrames * 2);
    bufferedFrames = 0;
    return true;
}

bool StereoFileWriter::flush(std::string& error)
{
    const auto count = sf_count_t(bufferedFrames);
    bufferedFrames = 0;
    if (count == 0 || sf_writef_double(file, interleaved.data(), count) == count)
        return true;
    return fail(oneLine(sf_strerror(file)), error);
}

bool StereoFileWriter::write(const double* left, const double* right, int64_t frames, std::string& error)
{
    for (int64_t n = 0; n < frames; ++n) {
        interleaved[2 * bufferedFrames] = left[n];
        interleaved[2 * bufferedFrames + 1] = right[n];
        if (++bufferedFrames == kWriteFrames && !flush(error))
            return false;
    }
    return true;
}

bool StereoFileWriter::finish(std::string& error)
{
    if (!flush(error))
        return false;
    // Closing writes the header's final sizes; its failure spoils the file as much as a write's.
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != 0)
        return fail(oneLine(sf_error_number(closed)), error);
    if (const int failed = output.commit())
        return fail(std::strerror(failed), error);
    return true;
}
