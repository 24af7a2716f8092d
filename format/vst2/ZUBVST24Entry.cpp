// The library's entry point: a VST 2.4 host calls VSTPluginMain (older hosts: main) with its
// callback and receives the effect's AEffect record.

#include "ZUBHarpenfoldEditor.h"
#include "ZUBPluginVersion.h"
#include "ZUBSettings.h"
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24EffectWrapper.h"

namespace {

// Once per library, before the first instance and so before any window opens: the process-wide
// settings, and this plug-in's format for the editor library the three plug-ins share (the
// configuration menu's version text and the rear panel's credit line name it).
void setUpLibrary()
{
    loadGlobalSettings();
    setPluginFormat(ZUBPluginFormat::vst2);
    setPluginFormatCredit(kCreditVST);
}

// [GUI thread] The host must answer its version.
AEffect* createEffect(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    static const bool librarySetUp = (setUpLibrary(), true);
    (void)librarySetUp;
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
