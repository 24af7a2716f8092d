#pragma once

// The window of harpenfold-editor with the program's small binding in it: the product's
// preset-bar window, and one plug-in instance as far as the editor sees it (the parameters'
// current values and a preset manager, so the preset bar works: presets, undo, A/B, Save, Copy,
// Paste, zoom). Every edit, whether the editor sends it (editParameter) or the preset manager
// applies it (the binding's setParameter), is reported on a stream as "edit INDEX VALUE" and
// handed back to the editor as a host does (updateParameter), so the panel's notices turn it over.
// The values are shown at every open, as a host does after it opened a plug-in's view.
// Threads: the program's one thread (the GUI thread).

#include "ZUBIndexSpace.h"
#include "ZUBMasterController.h"
#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class ZUBPresetManager;

class ProgramWindow : public Quendra::ZUBVSTGUIEditorWrapperV4_PresetBar
{
public:
    // edits: where every edit is reported (standard output); flushed after each line.
    explicit ProgramWindow(std::FILE* edits);
    // Closes the window while the instance's preset manager still exists.
    ~ProgramWindow() override;

    // The value a parameter (0..7) has from now on, changed by the user before the window opened
    // (it counts as a change of the current preset); the window shows it at its next open.
    void setValue(int32_t index, double value);
    double getValue(int32_t index) const;
    // The values set so far become the current preset's own, as when a host restores a saved
    // state: the preset bar shows no modified mark.
    void markValuesRestored();

    // Opens the editor in the X window parent, or in a top-level window of its own when parent
    // is 0, at the zoom (percent; 0 keeps the instance's, which is the zoom last chosen in any
    // window, setting 47), then shows every value. False when no window could be made.
    bool openEditor(uint32_t parent, int zoomPercent);
    // The X window id of the open window; 0 while closed.
    uint32_t getWindowId() const;
    // Idle ticks since the last open.
    int getIdleTicks() const { return idleTicks; }

    // The editor's edit: reported, then back to the editor as the host's answer.
    void editParameter(int32_t index, double value) override;
    void onIdle() override;

private:
    // What a binding offers the preset manager: its changes are the program's edits too.
    class Binding final : public ZUBMasterController
    {
    public:
        explicit Binding(ProgramWindow& window) : window(window) {}
        void setParameter(int32_t index, double value) override { window.report(index, value); }
        int32_t writeSetting(uint32_t index, double value) override;
        int32_t readSetting(int32_t index, double* value) override;
        bool sendMessageToProcessor(const void*, uint32_t) override { return false; }
        ZUBPresetManager* getPresetManager() override;
        ZUBBaseParametersController* getParametersController() override { return nullptr; }
        ZUBBaseEditor* getEditor() override;

    private:
        ProgramWindow& window;
    };

    // "edit INDEX VALUE"; a parameter's value is kept and tracked by the preset manager; then the
    // editor shows it.
    void report(int32_t index, double value);

    std::FILE* edits;
    double values[kNumParameters];
    int idleTicks = 0;
    Binding binding{*this};
    std::unique_ptr<ZUBPresetManager> presetManager;
};
