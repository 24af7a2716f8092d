#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBBaseEditor;
class ZUBBitmap;
class ZUBViewContainer;

// The editor engine of one open window: what the product panel, the engine controls and the
// preset bar know of the window. Implemented by the window wrappers. GUI thread only.
class ZUBMasterGraphicalEngine
{
public:
    virtual ~ZUBMasterGraphicalEngine() = default;

    // Window background colour and the root container's background bitmap (never null).
    virtual void setBackground(ZUBBitmap* bitmap) = 0;
    virtual void setBackgroundById(int32_t id) = 0;
    virtual void addViewContainer(ZUBViewContainer* container) = 0;
    // Takes the container out of the window without releasing it.
    virtual void removeViewContainer(ZUBViewContainer* container) = 0;
    // A new, unattached container of that rectangle; null while no window is open. The caller
    // owns the returned wrapper and deletes it once, at the latest when the window closes; the
    // toolkit container it wraps, with everything in it, belongs to the window, which releases it
    // when it closes, attached or not.
    virtual ZUBViewContainer* createViewContainer(const ZUBRect& rect) = 0;
    virtual bool hasViewContainer(ZUBViewContainer* container) = 0;
    // A new bitmap of the embedded image id, owned by the caller; null when flag is not 0.
    virtual ZUBBitmap* createBitmap(int32_t id, int32_t flag) = 0;
    // Pointer position of the last idle tick in unzoomed panel units; inside a press handler,
    // the position of that press.
    virtual ZUBPoint getMousePosition() = 0;
    // Button state word of the last idle tick (masked with 0x7fe) while the pointer is inside.
    virtual uint32_t getMouseButtons() = 0;
    virtual void setKnobMode(int32_t mode) = 0;
    // A user edit of an index: each binding tells its host.
    virtual void editParameter(int32_t index, double value) = 0;
    virtual void resize(int32_t width, int32_t height) = 0;
    virtual void setResizing(bool on) = 0;
    // Asks for the whole window to be redrawn.
    virtual void invalidateFrame() = 0;
    virtual void* getHostData() = 0;
    virtual ZUBBaseEditor* getEditor() = 0;
    // Every press on a control that asks for host clicks (its tag and button word).
    virtual void onParameterMouseDown(int32_t index, uint32_t buttons) = 0;
};
