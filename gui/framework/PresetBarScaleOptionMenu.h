#pragma once

// The zoom pop-up of the preset bar: its list (the zoom steps, "Increase 5%", "Decrease 5%" and
// "Close") and the invisible one-pixel owner that shows it under the zoom button and applies the
// chosen zoom through the button. Shown for the bar, the pop-up is one of the bar's overlays, on
// top of the window: its catchers cover the bar and the bar's other overlays too, so a click
// anywhere outside the list closes it and does nothing else. GUI thread only.

#include "ZUBCustomizableOptionMenu.h"

class PresetBarScaleMenuButton;
class ZUBPresetBarEditor;

class PresetBarScaleOptionMenu : public ZUBCustomizableOptionMenu
{
public:
    using ZUBCustomizableOptionMenu::ZUBCustomizableOptionMenu;

    // The base list with two separator lines above "Increase 5%" and above "Close".
    void draw(ZUBDrawContext* context) override;
    // A press outside the list closes it, as in the base; the second press of a double click
    // there is the zoom button's, whose first press opened the list (the catchers cover the
    // button): the button takes it and resets the zoom.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
};

class PresetBarScaleOptionMenuHandler : public ZUBCustomizableOptionMenuPackageHandler
{
public:
    // Entry tags that step the zoom instead of naming a percentage.
    static constexpr int32_t kTagIncrease = 11;
    static constexpr int32_t kTagDecrease = 12;
    static constexpr int32_t kTagClose = 0;

    explicit PresetBarScaleOptionMenuHandler(const ZUBRect& rect);
    ~PresetBarScaleOptionMenuHandler() override;

    void draw(ZUBDrawContext* context) override;
    // Shows the list, then the zoom button's open look.
    void positionMenu() override;
    // Applies the selected entry: a step keeps the list open, a percentage or "Close" closes it.
    void closeMenu() override;
    ZUBCustomizableOptionMenu* createMenu() override;

    // The eleven entries in their order.
    void addZoomEntries();
    // The bar the owner lies in (null: none). Its pop-up is then made of the bar's overlay
    // containers, placed in window coordinates.
    void setBar(ZUBPresetBarEditor* owningBar) { bar = owningBar; }

    PresetBarScaleMenuButton* getZoomButton() const { return zoomButton; }
    // Called by the zoom button when it links or unlinks.
    void setZoomButton(PresetBarScaleMenuButton* button) { zoomButton = button; }
    void forgetZoomButton(PresetBarScaleMenuButton* gone);

protected:
    // The bar's overlay containers, when there is a bar.
    ZUBViewContainer* createPopupContainer(ZUBMasterGraphicalEngine& engine, const ZUBRect& rect) override;

private:
    // Sets the button's zoom to r (clamped) and reports it twice: once ignored, once as the
    // user's change that the bar applies.
    void applyZoom(double r);

    PresetBarScaleMenuButton* zoomButton = nullptr; // not owned
    ZUBPresetBarEditor* bar = nullptr;              // not owned
};
