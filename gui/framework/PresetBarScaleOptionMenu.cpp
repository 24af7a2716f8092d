/*
 * Builds the preset bar's zoom pop-up. `PresetBarScaleOptionMenu` draws the list with separators
 * and passes a double click outside the list to the zoom button. The handler fills the eleven
 * entries, creates the pop-up in the bar's overlay container, places it in window coordinates and
 * shows the button's open look. When the list reports a choice, `closeMenu` turns the selected
 * entry's tag into a zoom ratio and hands it to the linked zoom button through `applyZoom`. The
 * handler and the button link to each other, and each side unlinks itself when it goes away.
 */
#include "PresetBarScaleOptionMenu.h"

#include "PresetBarBasicControl.h"
#include "ZUBDrawContext.h"
#include "ZUBEngineView.h"
#include "ZUBPresetBarEditor.h"
#include "ZUBViewContainer.h"

namespace {

constexpr ZUBColour kSeparator = makeZUBColour(0xb8b8b8c8);
// Indices into `kZoomEntries`: 8 is "Increase 5%" and 10 is "Close". The separator is drawn at the
// top of these entries.
constexpr int32_t kIncreaseEntry = 8;
constexpr int32_t kCloseEntry = 10;
// A step in zoom ratio, where 1.0 is 100%, so one increase from 1.0 gives 1.05.
constexpr double kZoomStep = 0.05;

struct ZoomEntry
{
    const char* text;
    int32_t tag;
};

// Percentage entries use the percentage as their tag, and `closeMenu` multiplies it by 0.01, so
// 125 becomes a ratio of 1.25. The step and close tags 11, 12 and 0 are not among the percentages.
constexpr ZoomEntry kZoomEntries[] = {
    {"70%", 70},
    {"85%", 85},
    {"100%", 100},
    {"125%", 125},
    {"150%", 150},
    {"175%", 175},
    {"200%", 200},
    {"250%", 250},
    {"Increase 5%", PresetBarScaleOptionMenuHandler::kTagIncrease},
    {"Decrease 5%", PresetBarScaleOptionMenuHandler::kTagDecrease},
    {"Close", PresetBarScaleOptionMenuHandler::kTagClose},
};

} // namespace

void PresetBarScaleOptionMenu::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    ZUBCustomizableOptionMenu::draw(context);
    context->setLineWidth(1.0);
    context->setFrameColour(kSeparator);
    for (const int32_t entry : {kIncreaseEntry, kCloseEntry}) {
        // Skips a separator whose entry does not exist, so a shorter list is never read past its
        // end.
        if (entry < getEntryCount()) {
            const double y = getEntry(entry).rect.top;
            context->drawLine(viewRect.left, y, viewRect.right, y);
        }
    }
}

int32_t PresetBarScaleOptionMenu::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // With any other owner, or no linked button, every press gets the base behaviour.
    auto* handler = dynamic_cast<PresetBarScaleOptionMenuHandler*>(owner);
    PresetBarScaleMenuButton* button = handler ? handler->getZoomButton() : nullptr;
    // Only the second press of a double click that lands outside the list goes to the button.
    if (button && (buttons & kZUBDoubleClick) && !listRect.contains(where.x, where.y)) {
        button->onMouseDown(where, buttons); // closes the list through its owner
        return kZUBMouseHandled;
    }
    return ZUBCustomizableOptionMenu::onMouseDown(where, buttons);
}

PresetBarScaleOptionMenuHandler::PresetBarScaleOptionMenuHandler(const ZUBRect& rect)
    : ZUBCustomizableOptionMenuPackageHandler(rect)
{
}

PresetBarScaleOptionMenuHandler::~PresetBarScaleOptionMenuHandler()
{
    // The button is told to drop this handler so it keeps no pointer to a deleted owner.
    if (zoomButton)
        zoomButton->forgetMenuOwner(this);
}

void PresetBarScaleOptionMenuHandler::forgetZoomButton(PresetBarScaleMenuButton* gone)
{
    // Unlinks only when the leaving button is the linked one.
    if (zoomButton == gone)
        zoomButton = nullptr;
}

void PresetBarScaleOptionMenuHandler::draw(ZUBDrawContext*)
{
}

ZUBCustomizableOptionMenu* PresetBarScaleOptionMenuHandler::createMenu()
{
    // The list is built on the handler's list rectangle and reports with the handler's tag.
    return new PresetBarScaleOptionMenu(listRect, tag);
}

void PresetBarScaleOptionMenuHandler::addZoomEntries()
{
    ZUBCustomizableOptionMenu* menu = getMenu();
    for (const ZoomEntry& entry : kZoomEntries)
        menu->addEntry(entry.text, entry.tag);
}

ZUBViewContainer* PresetBarScaleOptionMenuHandler::createPopupContainer(ZUBMasterGraphicalEngine& engine,
                                                                        const ZUBRect& rect)
{
    // An overlay lies on the window above the bar and its overlays; a container of the engine
    // would lie in the product panel, under them, where no catcher sees a click on the bar.
    return bar ? bar->createContainerView(rect)
               : ZUBCustomizableOptionMenuPackageHandler::createPopupContainer(engine, rect);
}

void PresetBarScaleOptionMenuHandler::positionMenu()
{
    // An overlay's coordinates are the window's, and the bar lies on the window: the owner's
    // corner there is its place in the bar (the pointer's coordinates would be the panel's).
    if (bar && container && !isOpen()) {
        const ZUBRect barArea = container->getViewSize();
        // The container's area in the window plus the owner's place in the bar: with the bar area
        // at (0, 500) and the owner at (300, 10), the origin is (300, 510).
        setOrigin(ZUBPoint{barArea.left + viewRect.left, barArea.top + viewRect.top});
    }
    ZUBCustomizableOptionMenuPackageHandler::positionMenu();
    if (zoomButton) {
        zoomButton->setValue(1.0);
        zoomButton->redraw();
    }
}

void PresetBarScaleOptionMenuHandler::applyZoom(double r)
{
    // Zero, negative or NaN ratios (NaN fails r == r) fall back to 1.0, and others are clamped to
    // 0.7 to 4.0, so 0.65 becomes 0.7.
    if (r <= 0.01 || r != r)
        r = 1.0;
    else if (r < 0.7)
        r = 0.7;
    else if (r > 4.0)
        r = 4.0;
    // Both callers check the button first, so it is present here.
    zoomButton->setZoomValue(r);
    zoomButton->valueChanged();
    // Distance 0 keeps the zoom but marks it as the user's, so the bar applies it.
    zoomButton->onWheel(ZUBPoint{}, 0.0f, 0);
}

void PresetBarScaleOptionMenuHandler::closeMenu()
{
    // -1 when no list has been created.
    const int32_t selected = list ? list->getSelected() : -1;
    const int32_t entryTag =
        selected >= 0 && selected < list->getEntryCount() ? list->getEntry(selected).tag : 0;
    if (selected >= 0 && (entryTag == kTagIncrease || entryTag == kTagDecrease)) {
        if (zoomButton) {
            // The current zoom is clamped before stepping, so a step always starts from a ratio in
            // range. At 4.0 an increase stays at 4.0.
            zoomButton->clampZoom();
            applyZoom(zoomButton->getZoom() + (entryTag == kTagIncrease ? kZoomStep : -kZoomStep));
            zoomButton->setValue(1.0); // the list stays open
        }
    } else if (selected >= 0 && entryTag != kTagClose) {
        // The list is closed before the zoom is applied, and the button then shows its closed
        // look.
        ZUBCustomizableOptionMenuPackageHandler::closeMenu();
        if (zoomButton) {
            // A percentage tag becomes a ratio: 85 gives 0.85.
            applyZoom(entryTag * 0.01);
            zoomButton->setValue(0.0);
        }
    } else {
        ZUBCustomizableOptionMenuPackageHandler::closeMenu();
        if (zoomButton)
            zoomButton->setValue(0.0);
    }
    if (list) {
        // Selection and hover are cleared so the list opens next time with nothing marked.
        list->setSelected(-1);
        list->setHovered(-1);
    }
    if (zoomButton)
        zoomButton->redraw();
}
