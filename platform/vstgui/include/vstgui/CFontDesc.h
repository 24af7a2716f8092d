#pragma once

// A font description: family name, size in pixels of the 100 % layout and style bits.
// The family is resolved through the toolkit's own font configuration ("Arial" and
// "Comic Sans MS" map to the fonts shipped with the system, so text looks the same everywhere).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/VSTGUIBase.h"

#include <string>

namespace VSTGUI {

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1 << 0,
    kItalicFace = 1 << 1,
    kUnderlineFace = 1 << 2,
    kStrikethroughFace = 1 << 3,
};

class CFontDesc : public CBaseObject
{
public:
    explicit CFontDesc(const char* name = "", CCoord size = 0, int32_t style = kNormalFace)
        : name(name ? name : ""), size(size), style(style)
    {
    }

    const char* getName() const { return name.c_str(); }
    CCoord getSize() const { return size; }
    int32_t getStyle() const { return style; }
    virtual void setName(const char* newName) { name = newName ? newName : ""; }
    virtual void setSize(CCoord newSize) { size = newSize; }
    virtual void setStyle(int32_t newStyle) { style = newStyle; }

private:
    std::string name;
    CCoord size;
    int32_t style;
};

// The toolkit's default font ("Arial", 12), shared; a new draw context starts with it.
CFontDesc* getDefaultFont();

} // namespace VSTGUI
