#include "PictureFile.h"

#include "ZUBWin32.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

struct Output
{
    int descriptor;
    int error; // the first failed write's
};

bool writeAll(void* closure, const uint8_t* data, size_t length)
{
    auto* out = static_cast<Output*>(closure);
    while (length > 0) {
        const ssize_t n = write(out->descriptor, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            out->error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

bool writePictureFile(const VSTGUI::HeadlessWindow& window, const std::string& path, std::string& error)
{
    zubwin32::FileReplacement file;
    int failed = file.begin(path.c_str());
    if (failed == 0) {
        Output out{file.descriptor(), 0};
        if (!window.writePNG(writeAll, &out))
            failed = out.error != 0 ? out.error : EIO;
        else
            failed = file.commit();
    }
    if (failed != 0)
        error = "cannot write " + path + " (" + std::strerror(failed) + ")";
    return failed == 0;
}
