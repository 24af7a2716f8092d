// The process-wide GUI state of one library: made while the library loads, in this order, before
// any entry point runs, and released in the reverse order when it unloads:
//   1. the seven image holders (designer photo, front, rear, web button, bypass switch, small
//      knob strip, large knob strip);
//   2. the fonts gFontLabel, gFontEditor, gFontMenuButton;
//   3. gHintsEnabled and gZoomPercent from the per-user settings;
//   4. the fonts gFontPresetBar, gFontInfoText, gFontDesignerInitials;
//   5. the preset bar's colours;
//   6. gFontPresetMenu, the same font as gFontPresetBar;
//   7. the release of gOpenEditors.
// The fonts are released too, so a library that is loaded and unloaded again and again does not
// grow. The shared idle handler, made by the first window after all of this, is released before
// any of it (ZUBVSTGUIEditorWrapperV2.cpp).

#include "ZUBGuiGlobals.h"

#include "CZUBBitmapWrapper.h"
#include "ZUBBitmapAutoReleaseHandler.h"
#include "ZUBImageIds.h"
#include "ZUBResource.h"
#include "ZUBSettings.h"

ZUBFont* gFontLabel = nullptr;
ZUBFont* gFontEditor = nullptr;
ZUBFont* gFontMenuButton = nullptr;
ZUBFont* gFontPresetBar = nullptr;
ZUBFont* gFontInfoText = nullptr;
ZUBFont* gFontDesignerInitials = nullptr;
ZUBFont* gFontPresetMenu = nullptr;

ZUBColour gColourBarDim;
ZUBColour gColourBarMid;
ZUBColour gColourBarLight;

int32_t gKnobMode = 0;
uint8_t gAlwaysRedraw = 0;
std::vector<ZUBMasterGraphicalEngine*> gOpenEditors;

namespace Quendra {

namespace {

constexpr int32_t kTraceCapacity = 64;
constinit const char* gTrace[kTraceCapacity] = {};
constinit int32_t gTraceCount = 0;
constinit ZUBGuiGlobalsTraceSink gTraceSink = nullptr;

void trace(const char* step)
{
    if (gTraceCount < kTraceCapacity)
        gTrace[gTraceCount] = step;
    ++gTraceCount;
    if (gTraceSink)
        gTraceSink(step);
}

const char* holderStep(int32_t id, bool release)
{
    switch (id) {
    case kBitmapDesignerPhoto:
        return release ? "release image 90001" : "image 90001";
    case kBitmapFrontPanel:
        return release ? "release image 12100" : "image 12100";
    case kBitmapRearPanel:
        return release ? "release image 12200" : "image 12200";
    case kBitmapWebButton:
        return release ? "release image 19003" : "image 19003";
    case kBitmapBypassSwitch:
        return release ? "release image 12132" : "image 12132";
    case kBitmapSmallKnob:
        return release ? "release image 12177" : "image 12177";
    case kBitmapLargeKnob:
        return release ? "release image 12171" : "image 12171";
    default:
        return release ? "release image ?" : "image ?";
    }
}

void releaseFont(ZUBFont*& font)
{
    if (font)
        font->forget();
    font = nullptr;
}

class ZUBGuiGlobalsLifetime
{
public:
    ZUBGuiGlobalsLifetime()
    {
        // 1: the holders, constructed as members above, each traced as it came.
        gFontLabel = createZUBFont("Arial", 12);
        gFontEditor = createZUBFont("Arial", 11);
        gFontMenuButton = createZUBFont("Arial", 10);
        trace("fonts label, editor, menu button");
        loadGlobalSettings();
        trace("settings hints, zoom");
        gFontPresetBar = createZUBFont("Arial", 14);
        gFontInfoText = createZUBFont("Arial", 10);
        gFontDesignerInitials = createZUBFont("Comic Sans MS", 32);
        trace("fonts preset bar, info text, designer initials");
        gColourBarDim = makeZUBColour(0xb8b8b8ff);
        gColourBarMid = makeZUBColour(0xdbdbdbff);
        gColourBarLight = makeZUBColour(0xfafafaff);
        trace("colours");
        gFontPresetMenu = gFontPresetBar;
        trace("preset menu font");
        trace("open editors release registered");
    }

    ~ZUBGuiGlobalsLifetime()
    {
        std::vector<ZUBMasterGraphicalEngine*>().swap(gOpenEditors); // frees the storage
        trace("release open editors");
        gFontPresetMenu = nullptr;
        releaseFont(gFontDesignerInitials);
        releaseFont(gFontInfoText);
        releaseFont(gFontPresetBar);
        trace("release fonts preset bar, info text, designer initials");
        releaseFont(gFontMenuButton);
        releaseFont(gFontEditor);
        releaseFont(gFontLabel);
        trace("release fonts label, editor, menu button");
        // The holders follow as members, in reverse order of creation.
    }

    ZUBGuiGlobalsLifetime(const ZUBGuiGlobalsLifetime&) = delete;
    ZUBGuiGlobalsLifetime& operator=(const ZUBGuiGlobalsLifetime&) = delete;

    const ZUBBitmapAutoReleaseHandler* holders[7] = {&designerPhoto, &frontPanel, &rearPanel, &webButton,
                                                     &bypassSwitch,  &smallKnob,  &largeKnob};

private:
    ZUBBitmapAutoReleaseHandler designerPhoto{kBitmapDesignerPhoto};
    ZUBBitmapAutoReleaseHandler frontPanel{kBitmapFrontPanel};
    ZUBBitmapAutoReleaseHandler rearPanel{kBitmapRearPanel};
    ZUBBitmapAutoReleaseHandler webButton{kBitmapWebButton};
    ZUBBitmapAutoReleaseHandler bypassSwitch{kBitmapBypassSwitch};
    ZUBBitmapAutoReleaseHandler smallKnob{kBitmapSmallKnob};
    ZUBBitmapAutoReleaseHandler largeKnob{kBitmapLargeKnob};
};

ZUBGuiGlobalsLifetime gLifetime;

} // namespace

ZUBBitmapAutoReleaseHandler::ZUBBitmapAutoReleaseHandler(int32_t id)
    : id(id), bitmap(new CZUBBitmapWrapper(id))
{
    trace(holderStep(id, false));
}

ZUBBitmapAutoReleaseHandler::~ZUBBitmapAutoReleaseHandler()
{
    delete bitmap;
    bitmap = nullptr;
    trace(holderStep(id, true));
}

void traceGuiGlobalsStep(const char* step)
{
    trace(step);
}

void setGuiGlobalsTraceSink(ZUBGuiGlobalsTraceSink sink)
{
    gTraceSink = sink;
}

int32_t getGuiGlobalsTrace(const char** steps, int32_t capacity)
{
    for (int32_t i = 0; i < capacity && i < gTraceCount && i < kTraceCapacity; ++i)
        steps[i] = gTrace[i];
    return gTraceCount;
}

} // namespace Quendra

ZUBBitmap* getSharedBitmap(int32_t id)
{
    for (const Quendra::ZUBBitmapAutoReleaseHandler* holder : Quendra::gLifetime.holders) {
        if (holder->getId() == id)
            return holder->get();
    }
    return nullptr;
}
