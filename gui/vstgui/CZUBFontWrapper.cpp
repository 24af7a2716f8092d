/*
 * Wraps a toolkit font description in the engine's reference-counted font. Every remember and
 * forget on the wrapper is passed on to the description, and the last forget deletes the wrapper.
 */
#include "CZUBFontWrapper.h"

#include "ZUBGuiGlobals.h"

namespace Quendra {

CZUBFontWrapper::CZUBFontWrapper(const char* name, double size)
{
    if (name)
        description = new CZUBFontDesc(name, size, VSTGUI::kNormalFace);
}

CZUBFontWrapper::~CZUBFontWrapper()
{
    if (description)
        description->forget();
}

void CZUBFontWrapper::remember()
{
    if (description)
        description->remember();
    ++count;
}

void CZUBFontWrapper::forget()
{
    if (description)
        description->forget();
    if (count == 1) {
        // Cleared so that the destructor does not forget the description a second time.
        description = nullptr;
        delete this;
        return;
    }
    --count;
}

const char* CZUBFontWrapper::getName()
{
    return description ? description->getName() : nullptr;
}

double CZUBFontWrapper::getSize()
{
    return description ? description->getSize() : 0.0;
}

} // namespace Quendra

ZUBFont* createZUBFont(const char* name, double size)
{
    return new Quendra::CZUBFontWrapper(name, size);
}
