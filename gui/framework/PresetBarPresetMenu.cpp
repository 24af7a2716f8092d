/*
 * Runs the preset browser overlay. It keeps its own group, folder and entry for what is shown,
 * separate from the preset manager's loaded selection. `refresh` copies the manager's selection
 * into these fields and the controls. Group and folder clicks change only the shown fields, and
 * highlight an entry only when the manager's loaded preset lies in that folder. A preset click
 * hands group, folder and entry to the manager. `followLibrary` finds the browsed folder again by
 * its remembered name once the user preset tree's generation changes. `buildControls` uses the
 * rectangles from `layout`, so `layout` must run first.
 */
#include "PresetBarPresetMenu.h"

#include "ZUBCustomControl.h"
#include "ZUBHorizontalSwitch.h"
#include "ZUBIndexSpace.h"
#include "ZUBOverlayStyle.h"
#include "ZUBPresetBarEditor.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetListColumns.h"
#include "ZUBPresetManager.h"
#include "ZUBPresetMenuControls.h"
#include "ZUBViewContainer.h"

#include <initializer_list>

namespace {

constexpr char kDesignerTooltip[] = "Click on the photo to get more info about preset's designer";

} // namespace

PresetBarPresetMenu::PresetBarPresetMenu(ZUBPresetBarEditor* bar) : bar(bar)
{
}

ZUBPresetManager* PresetBarPresetMenu::manager() const
{
    // Without a bar there is no manager, and every caller then skips loading.
    return bar ? bar->manager : nullptr;
}

int32_t PresetBarPresetMenu::loadedEntryIn(int32_t g, int32_t f) const
{
    ZUBPresetManager* m = manager();
    if (!m)
        return -1;
    // The manager follows any rescan of the user presets before its group, folder and entry are
    // compared.
    m->followUserPresetRescan();
    // -1 unless the manager's group and folder both equal g and f, so a folder that is only
    // browsed shows no selection.
    return m->group == g && m->folder == f ? m->entry : -1;
}

void PresetBarPresetMenu::closeOverlay()
{
    if (bar)
        bar->valueChanged(kTagPresetName, 1.0);
}

// --- Layout and building -----------------------------------------------------------------------

void PresetBarPresetMenu::layout(const ZUBRect& overlayRect)
{
    const double W = overlayRect.getWidth(), H = overlayRect.getHeight();
    rects.overlay = overlayRect;
    rects.groupSwitch = ZUBRect{0, 1, W, 29};
    rects.folderShort = ZUBRect{0, 31, 200, H - 169};
    rects.folderTall = ZUBRect{0, 31, 200, H - 29};
    // The preset list and the status line extend one pixel past the overlay's right and bottom
    // edges respectively.
    rects.presets = ZUBRect{201, 31, W + 1, H - 29};
    rects.designer = ZUBRect{0, H - 169, 200, H - 29};
    rects.status = ZUBRect{0, H - 27, W, H + 1};
    placeOverlayControl(clickCatcher, ZUBRect{0, 0, W, H});
    placeOverlayControl(groupSwitch, rects.groupSwitch);
    placeOverlayControl(statusLine, rects.status);
    // The folder column's height depends on the current group, so a layout done while "My presets"
    // is shown keeps the tall column.
    placeOverlayControl(folderColumn, group == kPresetGroupUser ? rects.folderTall : rects.folderShort);
    placeOverlayControl(designerLogo, rects.designer);
    placeOverlayControl(presetColumns, rects.presets);
}

void PresetBarPresetMenu::buildControls(ZUBViewContainer* container)
{
    if (!container)
        return;
    const ZUBRect whole{0, 0, rects.overlay.getWidth(), rects.overlay.getHeight()};
    clickCatcher = new ZUBCustomControl(whole, kTagPresetBrowser67);
    container->addControl(clickCatcher);
    groupSwitch = new ZUBPresetMenuGroupSwitch(rects.groupSwitch, kTagPresetGroupSwitch);
    container->addControl(groupSwitch);
    statusLine = new ZUBPresetMenuBottomTextInfo(rects.status, kTagPresetInfo);
    container->addControl(statusLine);
    // The logo is created before the folder column because the column receives it at construction.
    designerLogo = new ZUBDesignerLogo(rects.designer, kTagDesignerLogo);
    designerLogo->setTooltip(kDesignerTooltip);
    container->addControl(designerLogo);
    folderColumn = new ZUBCategoryColumn(group == kPresetGroupUser ? rects.folderTall : rects.folderShort,
                                         kTagPresetFolderColumn, designerLogo);
    container->addControl(folderColumn);
    presetColumns = new ZUBPresetColumns(rects.presets, kTagPresetColumn);
    container->addControl(presetColumns);
    // Fills every control from the manager's current selection.
    refresh();
}

void PresetBarPresetMenu::applyGroupGeometry()
{
    const ZUBRect folderRect = group == kPresetGroupUser ? rects.folderTall : rects.folderShort;
    // Resizes only when the rectangle differs, so repeated calls for the same group cause no
    // resizing.
    if (folderColumn && !(folderColumn->getViewRect() == folderRect))
        folderColumn->setViewSize(folderRect);
    // No designers in "My presets": the folder column takes the photo's place.
    const ZUBRect designerRect = group == kPresetGroupUser ? ZUBRect{} : rects.designer;
    if (designerLogo && !(designerLogo->getViewRect() == designerRect)) {
        designerLogo->setViewSize(designerRect);
        designerLogo->redraw();
    }
}

// --- What the lists show -----------------------------------------------------------------------

void PresetBarPresetMenu::showFolder(int32_t shownEntry)
{
    if (presetColumns) {
        presetColumns->selected = -1; // the list starts at the top unless a cell is shown selected
        presetColumns->currentFolder = folder;
        presetColumns->setGroup(group);
        // The entry is kept only when the column maps it to itself. A negative entry fails the
        // first test, and then nothing is highlighted.
        const bool listed = shownEntry >= 0 && presetColumns->itemOf(shownEntry) == shownEntry;
        entry = listed ? shownEntry : -1;
        presetColumns->selected = entry;
        presetColumns->revealSelected();
        presetColumns->redraw();
    } else {
        // Without a preset list the entry cannot be checked and is taken as given.
        entry = shownEntry;
    }
    if (folderColumn) {
        folderColumn->currentFolder = folder;
        folderColumn->selected = folder;
        folderColumn->entry = entry;
        folderColumn->setGroup(group);
        folderColumn->revealSelected();
        folderColumn->redraw();
    }
    if (statusLine) {
        statusLine->folder = folder;
        statusLine->entry = entry;
        statusLine->setGroup(group);
    }
    // Records the browsed folder's name and the tree generation, so `followLibrary` knows what was
    // shown.
    rememberFolder();
}

void PresetBarPresetMenu::rememberFolder()
{
    folderName[0] = 0;
    // Only "My presets" stores a name. In the other groups the name stays empty.
    if (group == kPresetGroupUser)
        getPresetFolderName(group, folder, folderName);
    shownGeneration = ZUBPresetLibrary::userTreeGeneration;
}

void PresetBarPresetMenu::refresh()
{
    if (ZUBPresetManager* m = manager()) {
        m->followUserPresetRescan();
        group = m->group;
        folder = m->folder;
        entry = m->entry;
    }
    if (groupSwitch) {
        // Groups map to switch values 0, 0.5 and 1. `onGroupSwitch` reverses this: 0.5 gives
        // int(1.0 + 0.5) = 1.
        groupSwitch->setValue(group * 0.5);
        groupSwitch->redraw();
    }
    applyGroupGeometry();
    showFolder(entry);
}

void PresetBarPresetMenu::followLibrary()
{
    // Acts only while "My presets" is shown and only after the tree's generation has moved on
    // since `rememberFolder`.
    if (group != kPresetGroupUser || shownGeneration == ZUBPresetLibrary::userTreeGeneration)
        return;
    const int32_t found = findUserPresetFolder(folderName, folder == 0);
    // If the remembered name is no longer found, the first folder is shown.
    folder = found < 0 ? 0 : found;
    showFolder(loadedEntryIn(group, folder));
}

void PresetBarPresetMenu::redrawLists()
{
    // The three pointers are cast to a common base so one loop redraws them. Controls not yet
    // built are null and skipped.
    for (ZUBBaseControl* control :
         {static_cast<ZUBBaseControl*>(groupSwitch), static_cast<ZUBBaseControl*>(folderColumn),
          static_cast<ZUBBaseControl*>(presetColumns)}) {
        if (control)
            control->redraw();
    }
}

// --- Clicks ------------------------------------------------------------------------------------

void PresetBarPresetMenu::valueChanged(int32_t tag, double value)
{
    switch (tag) {
    case kTagPresetGroupSwitch:
        onGroupSwitch(value);
        break;
    case kTagPresetFolderColumn:
        onFolderColumn();
        break;
    case kTagPresetColumn:
        onPresetColumn();
        break;
    case kTagDesignerLogo:
        if (designerLogo && designerLogo->wasClickedOutside())
            closeOverlay();
        break;
    default:
        break; // 66 (status line), 67, 72, 73: nothing
    }
}

void PresetBarPresetMenu::onGroupSwitch(double value)
{
    const auto g = static_cast<int32_t>(2.0 * value + 0.5);
    // A click on the group already shown, or a value outside the groups, changes nothing.
    if (g == group || g < 0 || g >= kPresetGroupCount)
        return;
    group = g;
    // Every group change starts at the first folder.
    folder = 0;
    // Browsing changes only what is shown; the manager keeps the loaded preset. "My presets" is
    // read from disk again whenever it is shown.
    if (g == kPresetGroupUser)
        scanUserPresets();
    applyGroupGeometry();
    showFolder(loadedEntryIn(group, folder));
}

void PresetBarPresetMenu::onFolderColumn()
{
    if (!folderColumn)
        return;
    // A click below the last folder closes the browser instead of selecting.
    if (folderColumn->emptyClick) {
        closeOverlay();
        return;
    }
    // The selected cell is mapped to a folder index, and a negative result such as an empty cell
    // is ignored.
    const int32_t f = folderColumn->itemOf(folderColumn->selected);
    if (f < 0)
        return;
    folder = f;
    showFolder(loadedEntryIn(group, folder));
}

void PresetBarPresetMenu::onPresetColumn()
{
    if (!presetColumns)
        return;
    if (presetColumns->emptyClick) {
        // The flag is cleared here so that the double click's second report does not close the
        // overlay again.
        presetColumns->doubleClicked = false; // a double click on empty space closes once
        closeOverlay();
        return;
    }
    const int32_t e = presetColumns->itemOf(presetColumns->selected);
    if (e < 0)
        return;
    entry = e;
    if (ZUBPresetManager* m = manager())
        m->selectPreset(group, folder, entry);
    if (folderColumn) {
        folderColumn->entry = entry;
        // The photo is updated for the picked entry, since the folder column holds the designer
        // logo.
        folderColumn->updateDesigner();
        folderColumn->redraw();
    }
    presetColumns->redraw();
    if (statusLine) {
        statusLine->folder = folder;
        statusLine->entry = entry;
        statusLine->setGroup(group);
    }
    // The double-click flag is read and cleared before closing, so the next single click is not
    // mistaken for a double click.
    const bool closing = presetColumns->doubleClicked;
    presetColumns->doubleClicked = false;
    if (closing)
        closeOverlay();
    // The bar's name is refreshed after a close as well as after a single click.
    if (bar)
        bar->refreshPresetName();
}
