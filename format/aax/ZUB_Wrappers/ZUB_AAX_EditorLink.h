#pragma once

// What the controller wrapper needs of the instance's editor window: the window wrapper's
// updateParameter and the product panel it shows. The AAX editor wrapper implements it.
// GUI thread; both calls must also be accepted while the window is closed.

#include <cstdint>

class ZUBBaseEditor;

class ZUB_AAX_EditorLink
{
public:
    virtual ~ZUB_AAX_EditorLink() = default;
    virtual void updateParameter(int32_t index, double value) = 0;
    virtual ZUBBaseEditor* getProductEditor() = 0;
};
