// The VST3 module's exports: the class factory and the entry and exit points hosts call when
// they load and unload the library. Host's main thread.

#include "ZUBVST3ControllerWrapper.h"
#include "ZUBVST3EffectWrapper.h"
#include "ZUBVST3Ids.h"

#include "ZUBHarpenfoldEditor.h"
#include "ZUBPluginVersion.h"
#include "ZUBSettings.h"

#include "Vst3ModuleEntry.h"
#include "Vst3PluginFactory.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;

namespace {

CPluginFactory* gFactory = nullptr;

CPluginFactory* makeFactory()
{
    // The process-wide hints flag and zoom come from the user's settings before the first
    // instance: a preset manager starts from the zoom and writes both back when it goes.
    loadGlobalSettings();
    // The editor library is shared by the three plug-ins: the configuration menu's version text
    // and the rear panel's credit line name this one.
    setPluginFormat(ZUBPluginFormat::vst3);
    setPluginFormatCredit(kCreditVST);
    const PFactoryInfo info(Quendra::kVST3Vendor, kMakerHomePage, Quendra::kVST3VendorEmail,
                            PFactoryInfo::kUnicode);
    auto* factory = new CPluginFactory(info, &gFactory);

    TUID effectId;
    TUID controllerId;
    Quendra::kVST3EffectClassId.toTUID(effectId);
    Quendra::kVST3ControllerClassId.toTUID(controllerId);

    const PClassInfo2 effect(effectId, PClassInfo::kManyInstances, kVstAudioEffectClass,
                             Quendra::kVST3EffectName, Vst::kDistributable, Quendra::kVST3SubCategories, "",
                             Quendra::kVST3Version, Quendra::kVST3SdkVersion);
    factory->registerClass(effect, &Quendra::ZUBVST3EffectWrapper::createProcessorInstance);

    const PClassInfo2 controller(controllerId, PClassInfo::kManyInstances, kVstComponentControllerClass,
                                 Quendra::kVST3ControllerName, 0, "", "", Quendra::kVST3Version,
                                 Quendra::kVST3SdkVersion);
    factory->registerClass(controller, &Quendra::ZUBVST3ControllerWrapper::createControllerInstance);
    return factory;
}

} // namespace

extern "C" {

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (!gFactory)
        gFactory = makeFactory();
    else
        gFactory->addRef();
    return gFactory;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
{
    return vst3ModuleEntry(sharedLibraryHandle);
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return vst3ModuleExit();
}

// The names the Windows module exports; Linux hosts call the two above.
SMTG_EXPORT_SYMBOL bool InitDll()
{
    return vst3ModuleEntry(nullptr);
}

SMTG_EXPORT_SYMBOL bool ExitDll()
{
    return vst3ModuleExit();
}

} // extern "C"
