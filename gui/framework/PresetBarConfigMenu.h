#pragma once

// The configuration menu: the preset bar's second overlay, opened by its menu button. A switch
// "Global settings" / "Plugin settings" (the latter shows the product panel's rear face with
// only the switch strip over it), the rows "Manual:" (opens the user manual), "Hints:" (tooltips
// of every open editor off or on, kept as setting 45) and "Plugin's version:", and an invisible
// area below the rows that closes the menu.
//
// A plain object of the bar: the bar creates it with its controls, forwards the tags 43, 45 and 50
// and the notices 45, 81 and 82, closes it on tag 51 and deletes it; its controls belong to the
// overlay container. GUI thread only.

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBConfigMenu2waySwitch;
class ZUBConfigMenuExitButton;
class ZUBConfigMenuGroupSwitch;
class ZUBConfigMenuKickButton;
class ZUBConfigPluginInfoText;
class ZUBCustomControl;
class ZUBPresetBarEditor;
class ZUBViewContainer;

class PresetBarConfigMenu
{
public:
    static constexpr int32_t kGlobalSettings = 0;
    static constexpr int32_t kPluginSettings = 1;

    // bar may be null (then nothing reaches a window or the settings).
    explicit PresetBarConfigMenu(ZUBPresetBarEditor* bar);
    // Deletes nothing: the overlay container owns the controls.
    virtual ~PresetBarConfigMenu() = default;

    PresetBarConfigMenu(const PresetBarConfigMenu&) = delete;
    PresetBarConfigMenu& operator=(const PresetBarConfigMenu&) = delete;

    // Creates the five controls in the container and remembers it. Nothing without a container.
    void buildControls(ZUBViewContainer* container);
    // All rectangles from the overlay's rectangle in its parent; every control gets its own.
    void layout(const ZUBRect& overlayRect);
    // 43: open the manual; 45: hints off (0) or on (1); 50: the settings group.
    void valueChanged(int32_t tag, double value);
    // 45: the hints flag; 81: the rear panel is shown; 82: the front panel is shown.
    void parameterChanged(int32_t index, double value);

    // Whether the user clicked the group switch since the mark was last taken; the bar takes it
    // to tell the switch's own 81 and 82 from those of the product panel.
    bool takeSwitchUsed();
    void clearSwitchUsed() { switchUsed = false; }

    struct Layout
    {
        ZUBRect overlay, strip, groupSwitch, manual, hints, version, exit;
    };
    const Layout& getLayout() const { return rects; }
    int32_t getSettingsGroup() const { return settingsGroup; }
    const char* getVersionText() const;
    ZUBConfigMenuGroupSwitch* getGroupSwitch() const { return groupSwitch; }
    ZUBConfigMenuExitButton* getExitArea() const { return exitArea; }
    ZUBConfigMenuKickButton* getManualButton() const { return manualButton; }
    ZUBConfigMenu2waySwitch* getHintsSwitch() const { return hintsSwitch; }
    ZUBConfigPluginInfoText* getVersionRow() const { return versionRow; }

private:
    ZUBPresetBarEditor* bar = nullptr;
    ZUBViewContainer* container = nullptr;
    // Under every control, the whole overlay: a click between the rows stops here instead of
    // reaching the panel's knobs hidden under the overlay.
    ZUBCustomControl* clickCatcher = nullptr;
    ZUBConfigMenuGroupSwitch* groupSwitch = nullptr;
    ZUBConfigMenuExitButton* exitArea = nullptr;
    ZUBConfigMenuKickButton* manualButton = nullptr;
    ZUBConfigMenu2waySwitch* hintsSwitch = nullptr;
    ZUBConfigPluginInfoText* versionRow = nullptr;
    Layout rects;
    int32_t settingsGroup = kGlobalSettings;
    bool switchUsed = false;
};
