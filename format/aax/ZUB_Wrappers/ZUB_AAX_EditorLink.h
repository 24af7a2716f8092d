#pragma once

// What the controller wrapper needs of the instance's GUI side.
// - ZUB_AAX_EditorLink, implemented by the AAX editor window: values and notices to show, and the
//   product panel it shows. Both calls must also be accepted while the window is closed.
// - ZUB_AAX_GUIObjectLink, implemented by the GUI object: told when the controller wrapper (with
//   its parameters object) goes first, so that nothing of the GUI side reaches it afterwards.

#include <cstdint>

class ZUBBaseEditor;

class ZUB_AAX_EditorLink
{
public:
    virtual ~ZUB_AAX_EditorLink() = default;
    // [any thread] On the GUI thread the window shows it at once (after anything handed over
    // before); from any other thread it is handed over and shown at the window's next tick.
    virtual void showParameter(int32_t index, double value) = 0;
    // [GUI thread]
    virtual ZUBBaseEditor* getProductEditor() = 0;
};

class ZUB_AAX_GUIObjectLink
{
public:
    virtual ~ZUB_AAX_GUIObjectLink() = default;
    // [the thread releasing the parameters object (the host's GUI thread), product lock held] The
    // controller wrapper is going: the editor's window closes and every link of the GUI side to
    // the wrapper, its product controller and its preset manager is cleared.
    virtual void controllerWrapperGone() = 0;
};
