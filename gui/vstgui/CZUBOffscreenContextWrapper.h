#pragma once

#include "CZUBDrawContextFace.h"

#include "vstgui/COffscreenContext.h"

namespace Quendra {

// ZUBOffscreenContext over a toolkit offscreen context, made by a control view's
// createOffscreenContext. Reference-counted (count 1 at creation). Without a surface (the window
// was not open, a side was below 1) it accepts every call and draws nothing. Drawing is bracketed
// by beginDraw and endDraw. GUI thread only.
class CZUBOffscreenContextWrapper : public CZUBDrawContextFace<ZUBOffscreenContext>
{
public:
    CZUBOffscreenContextWrapper() = default;

    void remember() override;
    void forget() override;
    void setOrigin(const ZUBPoint& point) override;
    // Into a control view during its draw call, at dest as given; into another offscreen context
    // at dest shifted by that context's origin, like everything else drawn there.
    void copyTo(ZUBDrawContext* target, const ZUBRect& dest) override;
    ZUBBitmap* getBitmap() override;

    VSTGUI::CDrawContext* getToolkitContext() const override { return surface.get(); }
    void setSurface(const VSTGUI::SharedPointer<VSTGUI::COffscreenContext>& newSurface)
    {
        surface = newSurface;
    }
    bool hasSurface() const { return static_cast<bool>(surface); }
    int32_t getReferenceCount() const { return count; }

private:
    ~CZUBOffscreenContextWrapper() override = default;

    VSTGUI::SharedPointer<VSTGUI::COffscreenContext> surface;
    int32_t count = 1;
};

} // namespace Quendra
