/*
 * Two subclasses of ZUBPresetCustomMenu fill their cells from the preset library.
 * ZUBCategoryColumn lists the folder names of its group, and ZUBPresetColumns lists the numbered
 * entry names of one folder. Each refill takes its count from getPresetTree and cuts it to 511;
 * setGroup also changes the selection colour. The folder column also works out which designer
 * index the logo shows and hands it over when it changes.
 */
#include "ZUBPresetListColumns.h"

#include "ZUBOverlayStyle.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetMenuControls.h"
#include "ZUBTextCopy.h"

#include <cstdio>

namespace {

// One less than kMaxCells.
constexpr int32_t kMaxListed = 511;
constexpr int32_t kMaxNameCharacters = 32;

ZUBColour selectionColourOf(int32_t group)
{
    return group == kPresetGroupUser ? kOverlayMarkGreen : kOverlayMarkBlue;
}

int32_t listedCount(int32_t n)
{
    return n < 0 ? 0 : (n > kMaxListed ? kMaxListed : n);
}

const PresetFolder* folderOf(int32_t group, int32_t folder)
{
    const PresetTree* tree = getPresetTree(group);
    // Gives null for an unknown group or a folder index outside the table; callers check the
    // result for null.
    if (tree == nullptr || folder < 0 || folder >= kMaxPresetFolders)
        return nullptr;
    return tree->folders[folder];
}

// The first `characters` characters of a UTF-8 text (a character is a lead byte and its
// continuation bytes), as a byte count.
size_t headBytes(const char* text, int32_t characters)
{
    // For "héllo" and 2 characters, the loop stops at the lead byte of "l" and returns 3, the
    // bytes of "hé". A shorter text returns its whole length.
    size_t bytes = 0;
    for (int32_t seen = 0; text[bytes] != 0; ++bytes) {
        if ((static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 && seen++ == characters)
            break;
    }
    return bytes;
}

} // namespace

// --- ZUBCategoryColumn -------------------------------------------------------------------------

ZUBCategoryColumn::ZUBCategoryColumn(const ZUBRect& rect, int32_t tag, ZUBDesignerLogo* designerLogo)
    : ZUBPresetCustomMenu(rect, tag), designerLogo(designerLogo)
{
    layout();
}

void ZUBCategoryColumn::refill()
{
    const PresetTree* tree = getPresetTree(group);
    setItems(tree ? listedCount(tree->folderCount) : 0);
}

void ZUBCategoryColumn::getItemText(int32_t cell, char* out)
{
    char name[kPresetFolderNameBytes];
    getPresetFolderName(group, cell, name);
    copyTextCut(out, kTextBytes, name);
}

void ZUBCategoryColumn::setGroup(int32_t g)
{
    group = g;
    selectionColour = selectionColourOf(g);
    refill();
    updateDesigner();
}

int32_t ZUBCategoryColumn::designerIndex() const
{
    // No folder in view means no designer.
    if (currentFolder < 0)
        return -1;
    const bool entryInRange = entry >= 0 && entry < kMaxPresetEntries;
    if (group == kPresetGroupApplication) {
        const PresetFolder* folder = folderOf(group, currentFolder);
        return folder && entryInRange && entry < folder->entryCount ? 0 : -1;
    }
    if (group == kPresetGroupDesigner) {
        // In the designer group the selected folder decides. Folder n ≥ 1 gives designer n - 1;
        // folder 0 gives 0 only when entry lies within that folder.
        if (selected >= 1)
            return selected - 1;
        const PresetFolder* all = folderOf(group, 0);
        return selected == 0 && all && entryInRange && entry < all->entryCount ? 0 : -1;
    }
    return -1;
}

void ZUBCategoryColumn::updateDesigner()
{
    const int32_t designer = designerIndex();
    // The logo is set and redrawn only when the index changes, and not at all without a logo.
    if (designerLogo && designerLogo->getDesigner() != designer) {
        designerLogo->setDesigner(designer);
        designerLogo->redraw();
    }
}

// --- ZUBPresetColumns --------------------------------------------------------------------------

ZUBPresetColumns::ZUBPresetColumns(const ZUBRect& rect, int32_t tag) : ZUBPresetCustomMenu(rect, tag)
{
    layout();
}

void ZUBPresetColumns::refill()
{
    const PresetFolder* folder = folderOf(group, currentFolder);
    setItems(folder ? listedCount(folder->entryCount) : 0);
}

void ZUBPresetColumns::getItemText(int32_t cell, char* out)
{
    char name[kPresetEntryNameBytes];
    getPresetEntryName(group, currentFolder, cell, name);
    name[headBytes(name, kMaxNameCharacters)] = 0;
    // Single digits are padded: cell 3 gives "03. ", cell 12 gives "12. ". The name is cut to 32
    // characters first, by whole UTF-8 characters.
    const int prefix = std::snprintf(out, kTextBytes, cell < 10 ? "0%d. " : "%d. ", cell);
    // The name is added only when the prefix fitted, and it is cut to the bytes left.
    if (prefix > 0 && prefix < kTextBytes)
        copyTextCut(out + prefix, kTextBytes - prefix, name);
}

int32_t ZUBPresetColumns::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // The double-click flag is only ever set here, never cleared. The press still goes to the
    // base, which selects and reports.
    if ((buttons & kZUBDoubleClick) && listRect.contains(where.x, where.y))
        doubleClicked = true;
    else
        redraw();
    return ZUBPresetCustomMenu::onMouseDown(where, buttons);
}

void ZUBPresetColumns::setGroup(int32_t g)
{
    group = g;
    selectionColour = selectionColourOf(g);
    refill();
}
