#include "PictureFile.h"

#include "ZUBWin32.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The encoder's bytes go into the replacement's stream; commit reports an error it met.
bool putInto(void* stream, const uint8_t* data, size_t length)
{
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(stream)) == length;
}

} // namespace

bool writePictureFile(const VSTGUI::HeadlessWindow& window, const std::string& path, std::string& error)
{
    zubwin32::FileReplacement file;
    int failed = file.begin(path.c_str(), 0666, zubwin32::SpecialFiles::writeInto);
    if (failed == 0) {
        std::FILE* stream = file.stream();
        errno = 0;
        if (stream == nullptr || !window.writePNG(putInto, stream))
            failed = errno != 0 ? errno : EIO; // the replacement is abandoned
        else
            failed = file.commit();
    }
    if (failed != 0)
        error = "cannot write " + path + " (" + std::strerror(failed) + ")";
    return failed == 0;
}
