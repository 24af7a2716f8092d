#pragma once

// The contract between the toolkit and a windowing backend (internal to the toolkit).
//
// A backend supplies:
// 1. a window for a frame: an IPlatformFrame (public header IPlatformFrame.h) made by a create
//    function below. The window draws by calling IPlatformFrameCallback::platformDrawRect with a
//    CDrawContext over its cairo surface for every invalid area, and delivers input through the
//    other callback functions, in window pixels. It also shows pop-up menus (popupMenu) and file
//    dialogs (runFileSelector) without a nested loop, answering through their callbacks, shows
//    tooltips and reports the pointer state.
// 2. the calls of processTimers() with its clock (CVSTGUITimer.h): a native backend from a timer
//    it registers with the frame's run loop (RunLoop.h), the headless backend by hand.
// Everything runs on the GUI thread.

#include "vstgui/IPlatformFrame.h"
#include "vstgui/RunLoop.h"

namespace VSTGUI::Backend {

// The headless backend (Headless.h).
IPlatformFrame* createHeadlessFrame(IPlatformFrameCallback* frame, const CRect& size);

// The X11 backend (x11/X11Window.h): a child window of parent (an X11 window id) or, for
// kPlatformTopLevel, a top-level window, driven by runLoop. Null, with a message on standard
// error, when there is no run loop, no display, or the window cannot be made.
IPlatformFrame* createX11Frame(IPlatformFrameCallback* frame, const CRect& size, void* parent,
                               PlatformType type, IRunLoop* runLoop);

// Picks the backend for a frame being opened: headless for kPlatformHeadless or while headless
// is forced; the X11 backend for every other type. Null when none can open it.
IPlatformFrame* createFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent, PlatformType type,
                            IRunLoop* runLoop);

} // namespace VSTGUI::Backend
