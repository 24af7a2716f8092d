#pragma once

#include "vstgui/CBitmap.h"

// A toolkit bitmap of one embedded image, decoded on its first size query or draw. An id that is
// not in the image table gives an empty, transparent picture of 200 x 175; an image that cannot
// be decoded gives no picture (0 x 0, draws nothing). The decode is tried once.
class CZUBBitmap : public VSTGUI::CBitmap
{
public:
    explicit CZUBBitmap(int32_t id);

    VSTGUI::CCoord getWidth() const override;
    VSTGUI::CCoord getHeight() const override;
    void draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(), float alpha = 1.f) override;

    void loadEmbeddedImage();
    int32_t getResourceId() const { return resourceId; }
    bool isLoaded() const { return loaded; }

private:
    int32_t resourceId;
    bool loaded = false;
};
