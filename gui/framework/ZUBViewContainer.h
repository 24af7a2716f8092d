#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBBaseControl;
class ZUBBitmap;
class ZUBMasterGraphicalEngine;

// A rectangle of the window holding views and further containers, made by
// ZUBMasterGraphicalEngine::createViewContainer. Every operation does nothing, or answers false,
// 0 or -1, while the container has no toolkit container. GUI thread only.
class ZUBViewContainer
{
public:
    virtual ~ZUBViewContainer() = default;

    // Moves and resizes; the mouse area becomes the same; redrawn.
    virtual void setViewSize(const ZUBRect& rect) = 0;
    virtual ZUBRect getViewSize() = 0;
    virtual void setBackground(ZUBBitmap* bitmap) = 0;
    // A new bitmap of the embedded image id, kept by the container.
    virtual void setBackgroundById(int32_t id) = 0;
    virtual void setBackgroundColour(const ZUBColour& colour) = 0;
    // Opacity of the container and its children, 0..1.
    virtual void setAlphaValue(float alpha) = 0;
    virtual void setMouseEnabled(bool enabled) = 0;
    virtual void setMouseableArea(const ZUBRect& rect) = 0;
    virtual bool isAttached() = 0;
    // Sets the process-wide switch that makes every container redraw continuously.
    virtual void setAlwaysRedraw(bool on) = 0;
    // Adds a child container on top of earlier children.
    virtual bool addViewContainer(ZUBViewContainer* child) = 0;
    // Adds an engine control, creating its peer on first use; a control that is still in
    // another container is taken out of it first.
    virtual bool addControl(ZUBBaseControl* control) = 0;
    // Takes a child container out; it stays alive and can be added again.
    virtual bool removeViewContainer(ZUBViewContainer* child) = 0;
    // Takes a control's view out; the pair stays alive and can be added again.
    virtual bool removeControl(ZUBBaseControl* control) = 0;
    // Tag of the top-most visible control view under the point; -1 when there is none.
    virtual int32_t getTagAt(const ZUBPoint& point, bool deep) = 0;
    virtual bool hasViewContainer(ZUBViewContainer* child, bool deep) = 0;
    virtual bool hasControl(ZUBBaseControl* control, bool deep) = 0;
    // The window that made the container; null for a container that no window made.
    virtual ZUBMasterGraphicalEngine* getEngine() const { return nullptr; }
};
