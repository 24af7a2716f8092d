#pragma once

// The preset browser: the overlay the preset bar lays over the product panel when the preset name
// is clicked. A group switch ("Application", "Designer", "My presets"), the folder column, the
// preset column, the designer's photo and a status line; a click on a preset loads it through the
// instance's preset manager, a double click loads and closes, a click on empty space closes.
//
// What the lists show as selected is always the preset that is loaded, or nothing: browsing to
// another group or folder changes only what is shown (the manager's selection, which previous and
// next step from, stays the loaded preset), a pick changes group, folder and entry in one undo
// step, and a rescan of "My presets" (a Save here or in another instance) is followed by name.
//
// A plain object of the bar: the bar creates it with its controls, forwards the browser's tags
// and deletes it; its controls belong to the overlay container. GUI thread only.

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBCategoryColumn;
class ZUBCustomControl;
class ZUBDesignerLogo;
class ZUBPresetBarEditor;
class ZUBPresetColumns;
class ZUBPresetManager;
class ZUBPresetMenuBottomTextInfo;
class ZUBPresetMenuGroupSwitch;
class ZUBViewContainer;

class PresetBarPresetMenu
{
public:
    // bar may be null (then nothing is loaded).
    explicit PresetBarPresetMenu(ZUBPresetBarEditor* bar);
    // Deletes nothing: the overlay container owns the controls.
    virtual ~PresetBarPresetMenu() = default;

    PresetBarPresetMenu(const PresetBarPresetMenu&) = delete;
    PresetBarPresetMenu& operator=(const PresetBarPresetMenu&) = delete;

    // Creates the five controls in the container, then refresh. Nothing without a container.
    void buildControls(ZUBViewContainer* container);
    // All rectangles from the overlay's size; every control gets its own.
    void layout(const ZUBRect& overlayRect);
    // Tags 63 (group), 64 (folder), 65 (preset), 76 (designer photo); 66, 67, 72 and 73 are
    // accepted and ignored.
    void valueChanged(int32_t tag, double value);
    // Shows the manager's selection (the loaded preset) in every control.
    void refresh();
    // While the overlay is open, every idle tick: a rescan of "My presets" since the lists were
    // filled (here or in another instance) is shown at once, the browsed folder kept by name.
    void followLibrary();
    // The group switch and both lists, which show the pointer's hover.
    void redrawLists();

    struct Layout
    {
        ZUBRect overlay, groupSwitch, folderShort, folderTall, presets, designer, status;
    };
    const Layout& getLayout() const { return rects; }
    int32_t getGroup() const { return group; }
    int32_t getFolder() const { return folder; }
    int32_t getEntry() const { return entry; }
    ZUBPresetMenuGroupSwitch* getGroupSwitch() const { return groupSwitch; }
    ZUBPresetMenuBottomTextInfo* getStatusLine() const { return statusLine; }
    ZUBCategoryColumn* getFolderColumn() const { return folderColumn; }
    ZUBPresetColumns* getPresetColumns() const { return presetColumns; }
    ZUBDesignerLogo* getDesignerLogo() const { return designerLogo; }

private:
    ZUBPresetManager* manager() const;
    // The entry of group g, folder f that the manager has loaded, or -1.
    int32_t loadedEntryIn(int32_t g, int32_t f) const;
    void closeOverlay();
    // The folder column (tall in "My presets") and the designer's area (none there) for group.
    void applyGroupGeometry();
    // The lists and the status line for group, folder and entry.
    void showFolder(int32_t shownEntry);
    void rememberFolder();
    void onGroupSwitch(double value);
    void onFolderColumn();
    void onPresetColumn();

    ZUBPresetBarEditor* bar = nullptr;
    // Under every control, the whole overlay: a click or wheel between the controls stops here
    // instead of reaching the panel's knobs hidden under the overlay.
    ZUBCustomControl* clickCatcher = nullptr;
    ZUBPresetMenuGroupSwitch* groupSwitch = nullptr;
    ZUBPresetMenuBottomTextInfo* statusLine = nullptr;
    ZUBCategoryColumn* folderColumn = nullptr;
    ZUBPresetColumns* presetColumns = nullptr;
    ZUBDesignerLogo* designerLogo = nullptr;
    Layout rects;
    int32_t group = 0;
    int32_t folder = 0;
    int32_t entry = 0;
    // The "My presets" tree the lists were filled from, and the browsed folder's name in it.
    uint32_t shownGeneration = 0;
    char folderName[64] = {};
};
