/*
 * Makes the VST 2.4 editor wrapper; null instead of a throw when memory is short.
 */
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24EditorWrapper.h"

#include <new>

ZUBVST24EditorLink* createVST24Editor(ZUBVST24EffectWrapper* effect)
{
    return new (std::nothrow) ZUBVST24EditorWrapper(effect);
}
