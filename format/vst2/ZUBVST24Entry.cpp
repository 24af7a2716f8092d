// The library's entry point: a VST 2.4 host calls VSTPluginMain (older hosts: main) with its
// callback and receives the effect's AEffect record.

#include "ZUBSettings.h"
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24EffectWrapper.h"

namespace {

// [GUI thread] The host must answer its version; the process-wide settings are read once,
// before the first instance is made.
AEffect* createEffect(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    static const bool settingsLoaded = (loadGlobalSettings(), true);
    (void)settingsLoaded;
    ZUBVST24EffectWrapper* effect = ZUBVST24EffectWrapper::create(audioMaster, createVST24Editor);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    return createEffect(audioMaster);
}

// Exported under the name "main", which C++ does not allow for this function itself.
__attribute__((visibility("default"))) AEffect*
zubVstMainEntry(audioMasterCallback audioMaster) __asm__("main");

AEffect* zubVstMainEntry(audioMasterCallback audioMaster)
{
    return createEffect(audioMaster);
}

} // extern "C"
