#pragma once

// The window of harpenfold-editor with the program's small binding in it: the product's window
// wrapper, which reports every edit the editor sends on a stream as "edit INDEX VALUE" and hands
// it back to the editor as a host does (updateParameter), so the panel's notices turn it over.
// It keeps the parameters' current values and shows them at every open, as a host does after it
// opened a plug-in's view.
// Threads: the program's one thread (the GUI thread).

#include "ZUBIndexSpace.h"
#include "ZUBVSTGUIEditorWrapperV2.h"

#include <cstdint>
#include <cstdio>

// The window class the program shows. The preset-bar window (with its zoom) takes its place
// here once it exists; then applyZoom below goes.
using ProgramWindowBase = Quendra::ZUBVSTGUIEditorWrapperV2;

class ProgramWindow : public ProgramWindowBase
{
public:
    // edits: where every edit is reported (standard output); flushed after each line.
    explicit ProgramWindow(std::FILE* edits);

    // The value a parameter (0..7) has from now on; the window shows it at its next open.
    void setValue(int32_t index, double value);
    double getValue(int32_t index) const;

    // Opens the editor in the X window parent, or in a top-level window of its own when parent
    // is 0, at the zoom (percent; 0 keeps the window's own), then shows every value. False when
    // no window could be made.
    bool openEditor(uint32_t parent, int zoomPercent);
    // The X window id of the open window; 0 while closed.
    uint32_t getWindowId() const;
    // Idle ticks since the last open.
    int getIdleTicks() const { return idleTicks; }

    // "edit INDEX VALUE", then back to the editor as the host's answer.
    void editParameter(int32_t index, double value) override;
    void onIdle() override;

private:
    // Sizes the window and scales the frame as the preset-bar window's setZoom will: the height a
    // whole number of pixels at exactly the applied zoom.
    void applyZoom(int zoomPercent);

    std::FILE* edits;
    double values[kNumParameters];
    int idleTicks = 0;
};
