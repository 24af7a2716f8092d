#pragma once

// The contract between the toolkit and a windowing backend (internal to the toolkit).
//
// A backend supplies:
// 1. a window for a frame: an IPlatformFrame (public header IPlatformFrame.h) made by a create
//    function below. The window draws by calling IPlatformFrameCallback::platformDrawRect with a
//    CDrawContext over its cairo surface for every invalid area, and delivers input through the
//    other callback functions, in window pixels. It also runs menus (popupMenu) and file dialogs
//    (runFileSelector) modally, shows tooltips and reports the pointer state.
// 2. the run loop's call of processTimers() with its clock (CVSTGUITimer.h).
// Everything runs on the GUI thread.

#include "vstgui/IPlatformFrame.h"

namespace VSTGUI::Backend {

// The headless backend (Headless.h).
IPlatformFrame* createHeadlessFrame(IPlatformFrameCallback* frame, const CRect& size);

// Picks the backend for a frame being opened: headless for kPlatformHeadless or while headless
// is forced; otherwise the native backend, when one is built in. Null when none can open it.
IPlatformFrame* createFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent,
                            PlatformType type);

} // namespace VSTGUI::Backend
