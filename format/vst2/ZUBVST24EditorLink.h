#pragma once

#include "AEffEditor.h"

#include <cstdint>

class ZUBVST24EffectWrapper;

// The editor of the VST 2.4 effect as the effect and its master controller see it: the SDK
// editor that the host drives, plus the one thing the effect pushes into it, a value to show in
// the open view. ZUBVST24EditorWrapper derives from it; the effect's library does not depend on
// the editor's (tests give it editors of their own).
class ZUBVST24EditorLink : public AEffEditor
{
public:
    explicit ZUBVST24EditorLink(AudioEffect* effect) : AEffEditor(effect) {}

    // [GUI thread] Shows a value of any index in the open view; nothing while no view exists.
    virtual void updateViewParameter(int32_t index, double value) = 0;
};

// [GUI thread] Creates the editor of an effect (ZUBVST24EditorWrapper, in zub_vst2_editor), or
// null when it cannot be made (the effect then clears its has-editor flag and answers the editor
// codes with 0).
ZUBVST24EditorLink* createVST24Editor(ZUBVST24EffectWrapper* effect);
