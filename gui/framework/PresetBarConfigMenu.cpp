/*
 * Builds and runs the configuration overlay: `layout` turns the overlay rectangle into one
 * rectangle per row and places the controls, `buildControls` creates the controls from those
 * rectangles, `valueChanged` handles clicks on them and `parameterChanged` follows notices from
 * the instance. `layout` must run before `buildControls`, because the controls are built from the
 * stored rectangles. `settingsGroup` is shared by both directions: a click on the group switch
 * records it, and the panel notices set it back and resize the container. `switchUsed` marks a
 * click on the switch until `takeSwitchUsed` reads and clears it.
 */
#include "PresetBarConfigMenu.h"

#include "ZUBConfigMenuControls.h"
#include "ZUBCustomControl.h"
#include "ZUBHorizontalSwitch.h"
#include "ZUBIndexSpace.h"
#include "ZUBMasterGraphicalEngine.h"
#include "ZUBOverlayStyle.h"
#include "ZUBPluginVersion.h"
#include "ZUBPresetBarEditor.h"
#include "ZUBSettings.h"
#include "ZUBUserManual.h"
#include "ZUBViewContainer.h"

namespace {

constexpr double kRowWidth = 400.0;
constexpr double kStripHeight = 29.0;

} // namespace

PresetBarConfigMenu::PresetBarConfigMenu(ZUBPresetBarEditor* bar) : bar(bar)
{
}

void PresetBarConfigMenu::layout(const ZUBRect& overlayRect)
{
    const double W = overlayRect.getWidth(), H = overlayRect.getHeight();
    // For example, an overlay 600 wide gives x0 = 300 - 200 = 100, so every row spans x 100 to
    // 500.
    const double x0 = W / 2.0 - kRowWidth / 2.0; // the rows are centred
    rects.overlay = overlayRect;
    rects.strip =
        ZUBRect{overlayRect.left, overlayRect.top, overlayRect.right, overlayRect.top + kStripHeight};
    // The rows are 28 pixels tall with 20-pixel gaps between them. The exit area starts one pixel
    // below the version row and runs to the overlay's bottom.
    rects.groupSwitch = ZUBRect{0, 1, W, 29};
    rects.manual = ZUBRect{x0, 51, x0 + kRowWidth, 79};
    rects.hints = ZUBRect{x0, 99, x0 + kRowWidth, 127};
    rects.version = ZUBRect{x0, 147, x0 + kRowWidth, 175};
    rects.exit = ZUBRect{0, 176, W, H};
    placeOverlayControl(clickCatcher, ZUBRect{0, 0, W, H});
    placeOverlayControl(groupSwitch, rects.groupSwitch);
    placeOverlayControl(exitArea, rects.exit);
    placeOverlayControl(manualButton, rects.manual);
    placeOverlayControl(hintsSwitch, rects.hints);
    placeOverlayControl(versionRow, rects.version);
    // Over the rear panel the overlay stays the switch strip.
    if (container && settingsGroup == kPluginSettings)
        container->setViewSize(rects.strip);
}

void PresetBarConfigMenu::buildControls(ZUBViewContainer* overlay)
{
    if (!overlay)
        return;
    clickCatcher = new ZUBCustomControl(ZUBRect{0, 0, rects.overlay.getWidth(), rects.overlay.getHeight()},
                                        kTagPresetBrowser67);
    overlay->addControl(clickCatcher);
    groupSwitch = new ZUBConfigMenuGroupSwitch(rects.groupSwitch, kTagSettingsGroup);
    groupSwitch->setValue(0.0);
    overlay->addControl(groupSwitch);
    exitArea = new ZUBConfigMenuExitButton(rects.exit, kTagConfigMenu);
    overlay->addControl(exitArea);
    manualButton = new ZUBConfigMenuKickButton(rects.manual, kTagOpenManual, "Manual:", "Open");
    overlay->addControl(manualButton);
    hintsSwitch = new ZUBConfigMenu2waySwitch(rects.hints, kTagHintsFlag, "Hints:", "Hide", "Show");
    overlay->addControl(hintsSwitch);
    char version[ZUBConfigMenuKickButton::kTextBytes];
    // The buffer is sized to the kick button's text capacity, and its size is passed so the
    // composed text is cut to fit.
    composePluginVersionText(getPluginFormat(), version, sizeof version);
    versionRow = new ZUBConfigPluginInfoText(rects.version, kTagConfigMenu, "Plugin's version:", version);
    overlay->addControl(versionRow);
    // The container is stored last. It is null until the controls exist, and `layout` and
    // `valueChanged` resize or act only once it is set.
    container = overlay;
}

const char* PresetBarConfigMenu::getVersionText() const
{
    // Before `buildControls` has run there is no row, so callers get an empty string rather than
    // null.
    return versionRow ? versionRow->getBoxText() : "";
}

bool PresetBarConfigMenu::takeSwitchUsed()
{
    // Read and clear in one call, so each click on the switch is reported only once.
    const bool used = switchUsed;
    switchUsed = false;
    return used;
}

void PresetBarConfigMenu::valueChanged(int32_t tag, double value)
{
    switch (tag) {
    case kTagOpenManual:
        if (bar && bar->manager)
            openUserManual();
        break;
    case kTagHintsFlag: {
        // The value is rounded to 0 or 1, so 0.6 gives 1 and 0.4 gives 0.
        const auto flag = static_cast<int32_t>(value + 0.5);
        if (!bar)
            break;
        // Without an instance the choice is not kept: the next idle tick sets it back.
        if (bar->manager)
            gHintsEnabled = flag;
        // The bar's tooltips follow the click whether or not the global setting was stored.
        bar->setHintsEnabled(flag != 0);
        break;
    }
    case kTagSettingsGroup: {
        // The mark is set before the checks below, so a click counts as used even when no engine
        // or container is present.
        switchUsed = true;
        ZUBMasterGraphicalEngine* engine = bar ? bar->getEngine() : nullptr;
        if (!groupSwitch || !container || !engine)
            break;
        // The group is read from the switch itself rather than from value and rounded, so a switch
        // value of 1.0 gives `kPluginSettings`.
        const auto g = static_cast<int32_t>(groupSwitch->getValue() + 0.5);
        settingsGroup = g;
        // The binding hands these back to every open editor of the instance: the panel turns
        // over and this menu follows (parameterChanged).
        if (g == kGlobalSettings)
            engine->editParameter(kIndexShowFrontPanel, 1.0);
        else if (g == kPluginSettings)
            engine->editParameter(kIndexShowRearPanel, 1.0);
        break;
    }
    default:
        break;
    }
}

void PresetBarConfigMenu::parameterChanged(int32_t index, double value)
{
    switch (index) {
    case kTagHintsFlag:
        if (hintsSwitch) {
            // Set from the notice and not from a click, so the switch matches a change made in
            // another editor.
            hintsSwitch->setValue(value);
            hintsSwitch->redraw();
        }
        if (bar)
            bar->setHintsEnabled(value > 0.5);
        break;
    // Rear panel shown: the group is forced to `kPluginSettings` whatever the switch showed
    // before.
    case kIndexShowRearPanel:
        settingsGroup = kPluginSettings;
        if (groupSwitch) {
            groupSwitch->setValue(1.0);
            groupSwitch->redraw();
        }
        // Only the switch strip stays over the rear panel.
        if (container)
            container->setViewSize(rects.strip);
        break;
    case kIndexShowFrontPanel:
        settingsGroup = kGlobalSettings;
        if (groupSwitch) {
            groupSwitch->setValue(0.0);
            groupSwitch->redraw();
        }
        // Front panel shown: the container gets back the full overlay rectangle that the strip
        // replaced.
        if (container)
            container->setViewSize(rects.overlay);
        break;
    default:
        break;
    }
}
