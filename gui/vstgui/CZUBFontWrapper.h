#pragma once

#include "ZUBResource.h"

#include "vstgui/CFontDesc.h"

// The toolkit font description of the editor's fonts.
class CZUBFontDesc : public VSTGUI::CFontDesc
{
public:
    using VSTGUI::CFontDesc::CFontDesc;
};

namespace Quendra {

// ZUBFont over a CZUBFontDesc. Reference-counted (count 1 at creation); the description's own
// count moves in step, so a text view that took a reference keeps the description alive.
class CZUBFontWrapper : public ZUBFont
{
public:
    // A null name makes a wrapper without description; otherwise the plain style.
    CZUBFontWrapper(const char* name, double size);

    void remember() override;
    void forget() override;
    const char* getName() override;
    double getSize() override;

    CZUBFontDesc* getFontDesc() const { return description; }
    int32_t getReferenceCount() const { return count; }

private:
    ~CZUBFontWrapper() override;

    CZUBFontDesc* description = nullptr;
    int32_t count = 1;
};

} // namespace Quendra
