/*
 * Wraps the asynchronous file dialog of an open frame. create checks the frame and style, and each
 * selector holds a reference to its frame for its whole life. The extension list is kept free of
 * duplicates. run starts the platform dialog, and the dialog's answer is filtered into the list of
 * selected paths that getSelectedFile reads.
 */
#include "vstgui/CNewFileSelector.h"

#include "vstgui/CFrame.h"

#include <algorithm>

namespace VSTGUI {

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
    // Only an open frame and one of the three known styles give a selector; anything else gives
    // null.
    if (!frame || !frame->isOpen())
        return nullptr;
    if (style != kSelectFile && style != kSelectSaveFile && style != kSelectDirectory)
        return nullptr;
    return new CNewFileSelector(frame, style);
}

CNewFileSelector::CNewFileSelector(CFrame* f, Style s) : frame(f), style(s)
{
    frame->remember();
}

CNewFileSelector::~CNewFileSelector()
{
    frame->forget();
}

void CNewFileSelector::setDefaultExtension(const CFileExtension& ext)
{
    // An absent default extension is appended, then its index is stored; with [a,b], default b
    // gives index 1 without a duplicate, and default c is appended and gives index 2.
    auto it = std::find(extensions.begin(), extensions.end(), ext);
    if (it == extensions.end()) {
        extensions.push_back(ext);
        it = extensions.end() - 1;
    }
    defaultExtension = static_cast<int32_t>(it - extensions.begin());
}

void CNewFileSelector::addFileExtension(const CFileExtension& ext)
{
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end())
        extensions.push_back(ext);
}

bool CNewFileSelector::run(Callback done)
{
    // Only one dialog at a time, and only while the frame is open; the previous selection is
    // discarded at the start.
    if (running || !frame->isOpen())
        return false;
    selected.clear();
    running = true;
    remember(); // held until the answer
    const bool started = frame->getPlatformFrame()->runFileSelector(
        *this, [this, done = std::move(done)](bool confirmed, std::vector<std::string> paths) {
            SharedPointer<CNewFileSelector> self(this, false); // takes over the reference above
            running = false;
            // Empty paths are dropped, and extra paths are cut to one when multiple selection is
            // off. A confirmation with no path left counts as a cancel, and a cancel leaves the
            // selection empty.
            paths.erase(std::remove(paths.begin(), paths.end(), std::string()), paths.end());
            if (!allowMultiple && paths.size() > 1)
                paths.resize(1);
            confirmed = confirmed && !paths.empty();
            selected = confirmed ? std::move(paths) : std::vector<std::string>();
            if (done)
                done(this, confirmed);
        });
    // When the platform refuses to start, the running flag and the held reference are both undone.
    if (!started) {
        running = false;
        forget();
    }
    return started;
}

const char* CNewFileSelector::getSelectedFile(uint32_t index) const
{
    // An index out of range gives null; the pointer stays valid until selected changes on the next
    // run.
    return index < selected.size() ? selected[index].c_str() : nullptr;
}

} // namespace VSTGUI
