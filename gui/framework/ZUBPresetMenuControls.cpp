/*
 * Provides the preset browser's bottom info line, a table of designers with its lookups, and the
 * designer photo control. ZUBPresetMenuBottomTextInfo derives a status text and a path text from
 * its group, folder and entry, and shows the path as its tooltip; in the user group a click opens
 * the user preset folder. ZUBDesignerLogo shows the photo or the initials of the row chosen by
 * setDesigner, and opens the row's link when the photo is clicked. A click elsewhere reports with
 * clickedOutside set.
 */
#include "ZUBPresetMenuControls.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHorizontalSwitch.h"
#include "ZUBImageIds.h"
#include "ZUBOverlayStyle.h"
#include "ZUBPresetBarDrawing.h"
#include "ZUBPresetLibrary.h"
#include "ZUBSettings.h"
#include "ZUBTextCopy.h"

#include <cstring>

namespace {

constexpr double kRadius = 4.0;
constexpr double kPhotoSize = 120.0;
constexpr size_t kMinLinkLength = 9; // the link highlight shows for a link longer than 8 characters

constexpr char kFactoryStatus[] = "Factory presets are integral part of the plugin";
constexpr char kFactoryPath[] =
    "Factory presets are integral part of the plugin and they are NOT stored as files";
constexpr char kUserStatus[] = "Show file in Explorer";
constexpr char kNoFolderPath[] = "Error while locating the preset file";

constexpr ZUBColour kTransparentFrame = makeZUBColour(0xffffff00);
constexpr ZUBColour kInitialsColour = makeZUBColour(0xf5f2dbff);
constexpr ZUBColour kLinkHighlight = makeZUBColour(0x9ccbff32);

// The table has one row, so findDesigner finds a designer for index 0 only.
const ZUBDesigner kDesigners[] = {
    {"", kBitmapDesignerPhoto, kMakerHomePage},
};

} // namespace

// --- ZUBPresetMenuBottomTextInfo ---------------------------------------------------------------

ZUBPresetMenuBottomTextInfo::ZUBPresetMenuBottomTextInfo(const ZUBRect& rect, int32_t tag)
    : ZUBCustomControl(rect, tag)
{
    updateText();
    layoutText();
}

void ZUBPresetMenuBottomTextInfo::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutText();
}

void ZUBPresetMenuBottomTextInfo::setGroup(int32_t g)
{
    group = g;
    updateText();
    layoutText();
    redraw();
}

void ZUBPresetMenuBottomTextInfo::appendPath(const char* text)
{
    const size_t used = std::strlen(pathText);
    // A "/" and then the text are appended, each cut to what is left of kPathBytes.
    copyTextCut(pathText + used, kPathBytes - used, "/");
    const size_t after = std::strlen(pathText);
    copyTextCut(pathText + after, kPathBytes - after, text);
}

void ZUBPresetMenuBottomTextInfo::updateText()
{
    // Both factory groups get the same fixed texts.
    if (group == kPresetGroupApplication || group == kPresetGroupDesigner) {
        copyTextCut(statusText, kStatusBytes, kFactoryStatus);
        copyTextCut(pathText, kPathBytes, kFactoryPath);
    } else if (group == kPresetGroupUser) {
        copyTextCut(statusText, kStatusBytes, kUserStatus);
        // The error text is shown while the library is not built or the user folder is not known.
        if (!ZUBPresetLibrary::libraryBuilt || ZUBPresetLibrary::userPresetFolder[0] == 0) {
            copyTextCut(pathText, kPathBytes, kNoFolderPath);
        } else {
            copyTextCut(pathText, kPathBytes, ZUBPresetLibrary::userPresetFolder);
            if (entry >= 0) {
                // With an entry, the path takes the folder's name, or the owning sub-folder for
                // folder 0, and then the entry's name and kPresetExtension. For example, folder
                // "Bass" and entry "Deep" give the user folder, then "/Bass/Deep", then the
                // extension.
                if (folder > 0) {
                    getPresetFolderName(group, folder, folderName);
                    appendPath(folderName);
                } else if (const char* owner = getUserPresetOwnerFolder(0, entry); owner && owner[0]) {
                    // A file of a sub-folder listed under "All".
                    appendPath(owner);
                }
                char name[kPresetEntryNameBytes];
                getPresetEntryName(group, folder, entry, name);
                appendPath(name);
                const size_t used = std::strlen(pathText);
                copyTextCut(pathText + used, kPathBytes - used, kPresetExtension);
            } else if (folder >= 1) {
                // Without an entry, a folder of index 1 or more ends the path; folder 0 leaves
                // just the user folder.
                getPresetFolderName(group, folder, folderName);
                appendPath(folderName);
            }
        }
    } else {
        return; // any other group leaves the texts as they are
    }
    setTooltip(pathText); // the first 511 characters
}

void ZUBPresetMenuBottomTextInfo::layoutText()
{
    // In the user group the text goes into the part of the view that switchLabelRect gives; other
    // groups use the whole view.
    textRect = group == kPresetGroupUser ? switchLabelRect(viewRect, 0.333, 1) : viewRect;
}

void ZUBPresetMenuBottomTextInfo::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    context->setLineWidth(1.0);
    context->setFrameColour(kOverlayBoxFill);
    context->setFillColour(kOverlayBoxFill);
    drawRoundRect(viewRect, kZUBDrawFilledAndStroked, context, kRadius);
    context->setFrameColour(kTransparentFrame);
    context->setFont(gFontPresetMenu);
    context->setFontColour(gColourBarDim);
    // The status text is drawn in every group. In the user group it is then drawn again over a
    // highlight while hovered, or framed by two separator lines otherwise.
    context->drawText(statusText, textRect, kZUBAlignCentre);
    if (group != kPresetGroupUser)
        return;
    if (hover) {
        context->setFillColour(kOverlayHoverFill);
        drawRoundRect(textRect, kZUBDrawFilled, context, kRadius);
        context->setFontColour(kOverlayLightText);
        context->drawText(statusText, textRect, kZUBAlignCentre);
    } else {
        context->setFrameColour(kOverlaySelectedFill);
        const double top = textRect.top + 3.0, bottom = textRect.bottom - 3.0;
        context->drawLine(textRect.right, top, textRect.right, bottom);
        context->drawLine(textRect.left - 1.0, top, textRect.left - 1.0, bottom);
    }
}

int32_t ZUBPresetMenuBottomTextInfo::onMouseDown(ZUBPoint, uint32_t buttons)
{
    // A press without the left button reports nothing.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandledNoFollow;
    if (group == kPresetGroupUser)
        openUserPresetFolder(); // the folder itself, wherever on the line the click fell
    // Every left click reports, in every group.
    valueChanged();
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBPresetMenuBottomTextInfo::onMouseMoved(ZUBPoint, uint32_t)
{
    return kZUBMouseNotHandled;
}

int32_t ZUBPresetMenuBottomTextInfo::onMouseUp(ZUBPoint, uint32_t)
{
    return kZUBMouseNotHandled;
}

int32_t ZUBPresetMenuBottomTextInfo::onMouseEntered(ZUBPoint where, uint32_t)
{
    // Hover starts only when the entering point lies inside the view.
    hover = viewRect.contains(where.x, where.y);
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBPresetMenuBottomTextInfo::onMouseExited(ZUBPoint, uint32_t)
{
    hover = false;
    redraw();
    return kZUBMouseHandled;
}

// --- Designers ---------------------------------------------------------------------------------

const ZUBDesigner* findDesigner(int32_t index)
{
    const int32_t rows = static_cast<int32_t>(sizeof kDesigners / sizeof kDesigners[0]);
    // Any index outside the table gives null; callers then draw nothing and keep an empty link.
    return index >= 0 && index < rows ? &kDesigners[index] : nullptr;
}

void designerInitials(const char* name, char* out, size_t bytes)
{
    size_t used = 0;
    auto add = [&](char c) {
        // Each initial takes its letter and a '.', and a byte must remain for the terminator. With
        // 5 bytes two initials fit ("A.B."), but not three.
        if (used + 2 < bytes) {
            out[used++] = c;
            out[used++] = '.';
        }
    };
    if (bytes > 0)
        out[0] = 0;
    if (!name || !name[0] || bytes == 0)
        return;
    add(name[0]);
    const char* blank = std::strchr(name, ' ');
    // The initials are the first letter plus the letters after at most two blanks: "Ann Marie Lee"
    // gives "A.M.L.". A blank followed by another blank adds nothing but still counts as one of
    // the two.
    for (int32_t more = 0; blank && more < 2; ++more) {
        if (blank[1] && blank[1] != ' ')
            add(blank[1]);
        blank = std::strchr(blank + 1, ' ');
    }
    out[used] = 0;
}

// --- ZUBDesignerLogo ---------------------------------------------------------------------------

ZUBDesignerLogo::ZUBDesignerLogo(const ZUBRect& rect, int32_t tag) : ZUBCustomControl(rect, tag)
{
    layoutPhoto();
}

void ZUBDesignerLogo::layoutPhoto()
{
    const ZUBRect& r = viewRect;
    // The photo is 120 by 120, centred horizontally, with its bottom edge 10 above the view's
    // bottom.
    const double left = r.left + (r.right - r.left) / 2.0 - kPhotoSize / 2.0;
    photoRect = ZUBRect{left, r.bottom - 130.0, left + kPhotoSize, r.bottom - 10.0};
}

void ZUBDesignerLogo::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutPhoto();
}

void ZUBDesignerLogo::setDesigner(int32_t index)
{
    designer = index;
    const ZUBDesigner* row = findDesigner(index);
    // An unknown index empties the link, so a click on the photo opens nothing.
    copyTextCut(link, sizeof link, row ? row->link : "");
}

void ZUBDesignerLogo::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    const ZUBRect& r = viewRect;
    setOverlayAreaPen(context);
    context->drawRect(r, kZUBDrawFilled);
    // Open at the top: the folder column above closes it.
    context->drawLine(r.left, r.top, r.left, r.bottom);
    context->drawLine(r.left, r.bottom, r.right, r.bottom);
    context->drawLine(r.right, r.bottom, r.right, r.top);

    const ZUBDesigner* row = findDesigner(designer);
    // The link is copied again on every draw, from the current designer.
    copyTextCut(link, sizeof link, row ? row->link : "");
    // A row with a photo id draws the bitmap; a row without one draws its initials in the photo
    // rectangle.
    if (row && row->photo != 0) {
        if (ZUBBitmap* photo = getSharedBitmap(row->photo))
            context->drawBitmap(photo, photoRect, ZUBPoint{}, 1.0f);
    } else if (row) {
        char initials[16];
        designerInitials(row->name, initials, sizeof initials);
        context->setFont(gFontDesignerInitials);
        context->setFontColour(kInitialsColour);
        context->drawText(initials, photoRect, kZUBAlignCentre);
    }
    // The highlight shows only while hovering and only when the link is long enough.
    if (hover && std::strlen(link) >= kMinLinkLength) {
        context->setFillColour(kLinkHighlight);
        context->setFrameColour(kLinkHighlight);
        context->drawRect(photoRect, kZUBDrawFilledAndStroked);
    }
}

int32_t ZUBDesignerLogo::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    clickedOutside = false;
    if (photoRect.contains(where.x, where.y)) {
        // Only a left click with a link opens it; hover is cleared first.
        if ((buttons & kZUBLeftButton) && link[0]) {
            hover = false;
            openWebLink(link);
        }
    } else {
        // A press outside the photo, with any button, reports with clickedOutside set.
        clickedOutside = true;
        valueChanged(); // the browser closes
    }
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBDesignerLogo::onMouseMoved(ZUBPoint where, uint32_t)
{
    hover = photoRect.contains(where.x, where.y);
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBDesignerLogo::onMouseUp(ZUBPoint, uint32_t)
{
    return kZUBMouseNotHandled;
}

int32_t ZUBDesignerLogo::onMouseEntered(ZUBPoint, uint32_t)
{
    return kZUBMouseNotHandled;
}

int32_t ZUBDesignerLogo::onMouseExited(ZUBPoint, uint32_t)
{
    hover = false;
    clickedOutside = false;
    redraw();
    return kZUBMouseHandled;
}

bool ZUBDesignerLogo::onWheel(ZUBPoint, float, uint32_t)
{
    // A wheel event counts as handled and does nothing.
    return true;
}
