#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include "ZUB_AAX_ControllerWrapper.h"
#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_EditorWrapper.h"
#include "ZUB_AAX_Threads.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

#include "AAX_IHost.h"

#include "ZUBPresetManager.h"

#include "ZUBDebugCheck.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace {
using ProductGuard = std::lock_guard<std::recursive_mutex>;
}

AAX_IEffectGUI* ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::create()
{
    return new (std::nothrow) ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI();
}

ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI()
{
    ZUB_AAX_GUIThread::claim();
    std::fill(std::begin(meterMap), std::end(meterMap), -1);
    editor = new (std::nothrow) ZUB_AAX_EditorWrapper();
}

ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::~ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI()
{
    const ProductGuard lock(ZUB_AAX_ProductLock::mutex());
    // The product side must not reach a window that is going, nor a GUI object.
    unlinkControllerWrapper();
    if (!editor)
        return;
    if (editor->isOpen())
        editor->close(); // out of the open-editors list and off the screen, while the loop lives
    editor->setGUIObject(nullptr);
    editor->setHostRunLoop(nullptr);
    editor->release();
    editor = nullptr;
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::Initialize(AAX_IController* controller,
                                                            AAX_IEffectParameters* parameters)
{
    ZUB_AAX_GUIThread::claim();
    const ProductGuard lock(ZUB_AAX_ProductLock::mutex());
    unlinkControllerWrapper(); // initialised again without Uninitialize: the new instance only
    const AAX_Result result = AAX_CEffectGUI::Initialize(controller, parameters);
    if (auto* ours = dynamic_cast<ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper*>(parameters)) {
        wrapper = &ours->getControllerWrapper();
        wrapper->setGUIObject(this);
    }
    return result;
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::Uninitialize()
{
    const ProductGuard lock(ZUB_AAX_ProductLock::mutex());
    const AAX_Result result = AAX_CEffectGUI::Uninitialize();
    unlinkControllerWrapper();
    return result;
}

void ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::controllerWrapperGone()
{
    unlinkControllerWrapper();
    // The parameters object the base still names is going: forget it and the host's objects as
    // Uninitialize does (a view still held is taken back), so nothing here reaches it again.
    AAX_CEffectGUI::Uninitialize();
}

void ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::unlinkControllerWrapper()
{
    if (editor) {
        if (editor->isOpen() && editor->getControllerWrapper())
            editor->close(); // a gesture still running is released while the wrapper lives
        editor->setControllerWrapper(nullptr);
        editor->setFrameworkController(nullptr);
        editor->setHostData(nullptr);
    }
    if (wrapper) {
        if (editor && wrapper->getEditorLink() == editor)
            wrapper->setEditor(nullptr);
        if (wrapper->getGUIObject() == this)
            wrapper->setGUIObject(nullptr);
        wrapper = nullptr;
    }
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::GetViewSize(AAX_Point* size) const
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    const ProductGuard lock(ZUB_AAX_ProductLock::mutex());
    if (!editor) {
        size->vert = kDefaultViewHeight;
        size->horz = kDefaultViewWidth;
        return AAX_SUCCESS;
    }
    const ZUBRect& cached = editor->getCachedRect();
    if (!editor->isOpen()) {
        // Closed, also before the first view: the size the window will open at, at the
        // instance's stored zoom (a session restored at 150 % must not get a window sized for
        // 100 %), or at the last zoom applied while the parameters object is unknown.
        ZUBPresetManager* manager = wrapper ? wrapper->getPresetManager() : nullptr;
        editor->cacheOpeningSize(manager ? manager->getZoomFactor() : editor->getZoom());
    } else if (cached.right - cached.left <= 0 || cached.bottom - cached.top <= 0) {
        editor->cacheEditorRect();
    }
    const ZUBRect& rect = editor->getCachedRect();
    size->vert = static_cast<float>(rect.bottom - rect.top);
    size->horz = static_cast<float>(rect.right - rect.left);
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::TimerWakeup()
{
    AAX_IController* controller = GetController();
    if (!editor || !controller)
        return AAX_SUCCESS;
    for (int32_t i = 0; i < 64 && meterMap[i] != -1; ++i) {
        float value = 0;
        controller->GetCurrentMeterValue(kMeterIDs[2 + i], &value);
        if (value >= 0.1f && value <= 1.1f)
            editor->showParameter(meterMap[i], value - 0.1);
    }
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::ParameterUpdated(AAX_CParamID id)
{
    AAX_IEffectParameters* parameters = GetEffectParameters();
    const int32_t index = ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::findParameterIndex(id);
    if (index < 0 || !editor || !parameters)
        return AAX_SUCCESS;
    double value = 0;
    if (parameters->GetParameterNormalizedValue(id, &value) == AAX_SUCCESS)
        editor->showParameter(index, value);
    return AAX_SUCCESS;
}

void ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::CreateViewContainer()
{
    ZUB_AAX_GUIThread::claim();
    const ProductGuard lock(ZUB_AAX_ProductLock::mutex());
    AAX_IViewContainer* view = GetViewContainer();
    ZUB_REFUSE_IF(!view);
    // A view given while the editor is open in another (which the host no longer holds): the
    // window there goes first, with the registrations it made in that view's loop.
    if (editor && editor->isOpen()) {
        editor->close();
        editor->setHostRunLoop(nullptr);
    }
    const int32_t type = view->GetType();
    if (type != AAX_eViewContainer_Type_X11Window && type != AAX_eViewContainer_Type_Headless)
        return; // a window of another platform: nothing to open here
    if (!editor)
        editor = new (std::nothrow) ZUB_AAX_EditorWrapper();
    if (!wrapper)
        return; // the parameters object is gone (or not ours): nothing to show
    ZUB_REFUSE_IF(!editor);
    editor->setControllerWrapper(wrapper);
    editor->setHostData(wrapper->getParametersController());
    editor->setFrameworkController(wrapper->getPresetManager());
    wrapper->setEditor(editor);
    editor->setGUIObject(this);
    const bool headless = type == AAX_eViewContainer_Type_Headless;
    editor->setHostRunLoop(headless ? nullptr : view->GetRunLoop());
    if (!editor->open(GetNativeView(), headless ? VSTGUI::kPlatformHeadless : VSTGUI::kPlatformX11Window))
        return;
    editor->showHandedOver(); // left while no window ticked; the stored values are newer
    for (int32_t index = kNumParameters; index < kNumParameterSlots; ++index) {
        const double value = wrapper->getValue(index);
        if (value != -1.0)
            editor->updateParameter(index, value);
    }
}

void ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::DeleteViewContainer()
{
    const ProductGuard lock(ZUB_AAX_ProductLock::mutex());
    if (!editor)
        return;
    if (editor->isOpen())
        editor->close();
    // The host may end its loop once it has the view back.
    editor->setHostRunLoop(nullptr);
}
