#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBMasterGraphicalEngine;

// The product panel's interface: built when the window opens, told every parameter value and
// every control edit. Created and deleted by the window that owns it. GUI thread only.
class ZUBBaseEditor
{
public:
    ZUBBaseEditor(ZUBMasterGraphicalEngine* engine, const ZUBRect& size) : size(size), engine(engine) {}
    virtual ~ZUBBaseEditor() = default;

    // Builds the panel's containers and controls through the engine.
    virtual void open() = 0;
    // Forgets every container and control pointer without deleting anything.
    virtual void close() = 0;
    virtual void updateParameter(int32_t index, double value) = 0;
    virtual void valueChanged(int32_t tag, double value) = 0;
    virtual void onIdleMouseState(uint32_t buttons) = 0;

    const ZUBRect& getSize() const { return size; }
    ZUBMasterGraphicalEngine* getEngine() const { return engine; }

protected:
    ZUBRect size;
    ZUBMasterGraphicalEngine* engine = nullptr;
};
