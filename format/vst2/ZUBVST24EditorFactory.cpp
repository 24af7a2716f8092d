#include "ZUBVST24EditorLink.h"

// This build of the plug-in has no editor window yet.
ZUBVST24EditorLink* createVST24Editor(ZUBVST24EffectWrapper*)
{
    return nullptr;
}
