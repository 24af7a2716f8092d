#include "vstgui/VSTGUIInit.h"

#include "FontSystem.h"
#include "vstgui/CFontDesc.h"

namespace VSTGUI {

namespace {
void* gModuleHandle = nullptr;
} // namespace

void init(void* moduleHandle)
{
    gModuleHandle = moduleHandle;
}

void* getModuleHandle()
{
    return gModuleHandle;
}

void exit()
{
    FontSystem::shutdown();
}

CFontDesc* getDefaultFont()
{
    // Static storage: released with the library; holders remember and forget it in pairs.
    static CFontDesc font("Arial", 12, kNormalFace);
    return &font;
}

} // namespace VSTGUI
