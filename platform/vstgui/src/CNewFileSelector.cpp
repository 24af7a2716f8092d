#include "vstgui/CNewFileSelector.h"

#include "vstgui/CFrame.h"

#include <algorithm>

namespace VSTGUI {

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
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

bool CNewFileSelector::runModal()
{
    selected.clear();
    if (!frame->isOpen())
        return false;
    SharedPointer<CNewFileSelector> guard(this);
    std::vector<std::string> paths;
    if (!frame->getPlatformFrame()->runFileSelector(*this, paths))
        return false;
    paths.erase(std::remove(paths.begin(), paths.end(), std::string()), paths.end());
    if (paths.empty())
        return false;
    if (!allowMultiple)
        paths.resize(1);
    selected = std::move(paths);
    return true;
}

const char* CNewFileSelector::getSelectedFile(uint32_t index) const
{
    return index < selected.size() ? selected[index].c_str() : nullptr;
}

} // namespace VSTGUI
