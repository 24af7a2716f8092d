#pragma once

// What a frame knows of the editor that owns it: the editor hears the begin and end of every
// control edit in the frame, keyed by the control's tag.
// Threads: GUI thread only, like the whole toolkit.

#include <cstdint>

namespace VSTGUI {

class CFrame;

class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;

    virtual void beginEdit(int32_t index) { (void)index; }
    virtual void endEdit(int32_t index) { (void)index; }
    // Asked by controls that offer several drag modes; 0 linear.
    virtual int32_t getKnobMode() const { return 0; }
    virtual CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};

} // namespace VSTGUI
