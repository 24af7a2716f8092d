#include "ZUBVST24EditorWrapper.h"

#include "ZUBBaseAudioProcessor.h"
#include "ZUBBaseParametersController.h"
#include "ZUBDebugCheck.h"
#include "ZUBIndexSpace.h"
#include "ZUBVST24EffectWrapper.h"
#include "ZUBVST24MasterController.h"
#include "ZUBValueRules.h"
#include "ZUBViewWrapper.h"

#include "Vst3ViewRect.h"

#include <cmath>
#include <limits>
#include <new>
#include <optional>

using namespace Steinberg;

namespace {

// ERect holds 16-bit coordinates.
constexpr int32_t kLargestSide = std::numeric_limits<int16_t>::max();

// Read-back values are shown as 0..1; what is not a number in that range shows as its nearest end
// (NaN, infinity and negatives as 0).
double readbackForView(double value)
{
    if (!std::isfinite(value) || value < 0.0)
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

ZUBVST24EditorWrapper::ZUBVST24EditorWrapper(ZUBVST24EffectWrapper* effect)
    : ZUBVST24EditorLink(effect), effectWrapper(effect)
{
}

ZUBVST24EditorWrapper::~ZUBVST24EditorWrapper()
{
    hostWindow = nullptr;
    systemWindow = nullptr;
    releaseView();
}

void ZUBVST24EditorWrapper::createViewWrapper()
{
    if (view != nullptr)
        return;
    ZUBVST24MasterController* master =
        effectWrapper != nullptr ? effectWrapper->getMasterController() : nullptr;
    auto* made = new (std::nothrow) ZUBViewWrapper(master);
    if (made == nullptr)
        return;
    if (master != nullptr) {
        made->setFrameworkController(master->getPresetManager());
        made->setHostData(master->getParametersController());
        master->setProductEditor(made->getEditor());
    }
    made->setRunLoop(&runLoop);
    viewWrapper = made;
    view = made; // the reference made with it
    view->setFrame(this);
    // A new view is not in a window yet: it answers the size it will open at, at the instance's
    // stored zoom. That is the last size applied, unless the host restored a state with another
    // zoom since, which the host must size its window for.
    ViewRect size;
    if (view->getSize(&size) == kResultOk) {
        const int64 width = Vst::viewRectWidth(size), height = Vst::viewRectHeight(size);
        if (width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide) {
            viewWidth = int32_t(width);
            viewHeight = int32_t(height);
        }
    }
}

void ZUBVST24EditorWrapper::releaseView()
{
    if (view == nullptr)
        return;
    if (ZUBVST24MasterController* master = viewWrapper->getMasterController())
        master->setProductEditor(nullptr);
    view->setFrame(nullptr);
    view->removed();
    IPlugView* released = view;
    view = nullptr;
    viewWrapper = nullptr;
    released->release();
}

// --- AEffEditor ---

bool ZUBVST24EditorWrapper::getRect(ERect** out)
{
    ZUB_REFUSE_IF(out == nullptr, false);
    *out = nullptr;
    createViewWrapper();
    ViewRect size;
    if (view == nullptr || view->getSize(&size) != kResultOk)
        return false;
    if (viewWidth >= 1 && viewHeight >= 1)
        rect = ERect{0, 0, int16_t(viewHeight), int16_t(viewWidth)};
    else
        rect = ERect{int16_t(size.top), int16_t(size.left), int16_t(size.bottom), int16_t(size.right)};
    if (rect.top >= rect.bottom || rect.left >= rect.right)
        return false;
    *out = &rect;
    return true;
}

bool ZUBVST24EditorWrapper::open(void* window)
{
    ZUB_REFUSE_IF(window == nullptr, false);
    // A host that opens again without closing gets one window, not two: the first one goes.
    if (hostWindow != nullptr)
        close();
    hostWindow = window;
    systemWindow = window;
    createViewWrapper();
    bool attached = false;
    if (view != nullptr)
        attached = view->attached(window, kPlatformTypeX11EmbedWindowID) == kResultOk;
    // The editor starts with the host's values (limited as the engine takes them).
    if (viewWrapper != nullptr && effectWrapper != nullptr) {
        for (int32_t i = 0; i < kNumParameterSlots; ++i)
            if (const std::optional<double> value = dropNaNAndClamp(double(effectWrapper->getParameter(i))))
                viewWrapper->updateParameter(i, *value);
    }
    if (!attached) {
        hostWindow = nullptr; // not in that window: nothing may resize or close it
        systemWindow = nullptr;
    }
    return attached;
}

void ZUBVST24EditorWrapper::close()
{
    hostWindow = nullptr;
    systemWindow = nullptr;
    releaseView();
}

void ZUBVST24EditorWrapper::idle()
{
    if (effectWrapper == nullptr || viewWrapper == nullptr)
        return;
    ZUBBaseAudioProcessor* engine = effectWrapper->getEngine();
    if (engine == nullptr)
        return;
    for (int32_t i = 0; i < kNumParameterSlots; ++i) {
        double value = 0.0;
        if (effectWrapper->takeGuiChange(i, &value))
            viewWrapper->updateParameter(i, value);
        if (engine->getReadbackValue(uint32_t(i), &value))
            viewWrapper->updateParameter(i, readbackForView(value));
    }
    if (effectWrapper->takeRefreshPending())
        viewWrapper->updateParameter(kIndexReloadNotice, 1.0);
    if (ZUBBaseParametersController* productController = effectWrapper->getProductController())
        productController->onIdle();
    // No host run loop in VST 2.4: the toolkit's timers and the X events run here.
    runLoop.idle();
}

bool ZUBVST24EditorWrapper::sendKey(const VstKeyCode& key, bool down)
{
    if (view == nullptr)
        return false;
    char16 character = 0;
    if (key.virt >= 0x80)
        character = char16(key.virt - 0x50);
    else if (key.virt == VKEY_SPACE)
        character = char16(' ');
    const auto code = int16(key.virt);
    const auto modifiers = int16(key.modifier);
    const tresult used =
        down ? view->onKeyDown(character, code, modifiers) : view->onKeyUp(character, code, modifiers);
    return used == kResultOk;
}

bool ZUBVST24EditorWrapper::onKeyDown(VstKeyCode& key)
{
    return sendKey(key, true);
}

bool ZUBVST24EditorWrapper::onKeyUp(VstKeyCode& key)
{
    return sendKey(key, false);
}

bool ZUBVST24EditorWrapper::onWheel(float distance)
{
    return view != nullptr && view->onWheel(distance) == kResultOk;
}

void ZUBVST24EditorWrapper::updateViewParameter(int32_t index, double value)
{
    if (viewWrapper != nullptr)
        viewWrapper->updateParameter(index, value);
}

// --- IPlugFrame ---

tresult PLUGIN_API ZUBVST24EditorWrapper::queryInterface(const TUID iid, void** obj)
{
    ZUB_REFUSE_IF(obj == nullptr, kInvalidArgument);
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugFrame::iid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ZUBVST24EditorWrapper::resizeView(IPlugView* resized, ViewRect* newSize)
{
    if (resized == nullptr || newSize == nullptr || resized != view)
        return kResultFalse;
    // The window has the size of its zoom, which is what the view answers and what it asks for
    // when its zoom changes; any other size is refused and changes nothing.
    ViewRect own;
    if (view->getSize(&own) != kResultOk || !Vst::viewRectsHaveOneSize(*newSize, own))
        return kResultFalse;
    const int64 wide = Vst::viewRectWidth(own), high = Vst::viewRectHeight(own);
    ZUB_REFUSE_IF(wide <= 0 || high <= 0 || wide > kLargestSide || high > kLargestSide, kResultFalse);
    const auto width = int32_t(wide), height = int32_t(high);
    if (width == viewWidth && height == viewHeight)
        return kResultOk;
    // Our own child window takes the size (the view's frame usually has it already), then the
    // host is asked to follow with its window.
    if (hostWindow != nullptr)
        resized->onSize(newSize);
    if (effectWrapper != nullptr)
        effectWrapper->sizeWindow(width, height);
    viewWidth = width;
    viewHeight = height;
    return kResultOk;
}
