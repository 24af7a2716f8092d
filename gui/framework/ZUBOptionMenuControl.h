#pragma once

#include "ZUBBaseControl.h"

class ZUBEngineOptionMenu;

// A toolkit pop-up menu as an engine control (kind 12); its value is the chosen entry's index.
// No panel of this product makes one. The entries live in the peer, reached through getMenu
// once the control has been added to a container.
class ZUBOptionMenuControl : public ZUBBaseControl
{
public:
    ZUBOptionMenuControl(const ZUBRect& rect, int32_t tag, ZUBBitmap* background);

    // The menu peer; null before the control was first added to a container.
    ZUBEngineOptionMenu* getMenu() const;
};
