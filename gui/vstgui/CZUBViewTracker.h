#pragma once

#include "ZUBGuiTypes.h"

#include <cstddef>
#include <vector>

namespace VSTGUI {
class CView;
class IControlListener;
} // namespace VSTGUI

class ZUBMasterGraphicalEngine;

namespace Quendra {

class CZUBViewContainerWrapper;

// Keeps every container one window makes, with its wrapper, and every control view made in
// those containers, so that nothing outlives the window: when the frame closes it releases what
// is in its view tree, and releaseViews releases the rest (containers that were never attached or
// were taken out, views of removed controls, with everything they hold). Holds a reference of its
// own to each tracked view, so the order in which the toolkit lets go does not matter.
// The container wrappers belong to whoever asked for the container, who deletes each once (a
// deleted wrapper leaves the tracker's list); the tracker deletes those left when it goes.
// GUI thread only.
class CZUBViewTracker
{
public:
    CZUBViewTracker() = default;
    ~CZUBViewTracker();

    CZUBViewTracker(const CZUBViewTracker&) = delete;
    CZUBViewTracker& operator=(const CZUBViewTracker&) = delete;

    // A new, unattached container with view size and mouseable area rect, in a new wrapper
    // (deleted by its receiver, or by releaseAll).
    CZUBViewContainerWrapper* createViewContainer(const ZUBRect& rect, ZUBMasterGraphicalEngine* engine,
                                                  VSTGUI::IControlListener* listener, bool overlay);
    // A view that was made for one of the tracked containers (holds a reference to it).
    void trackView(VSTGUI::CView* view);

    // Releases every tracked view that lies in no container (and so everything inside it) and
    // drops the tracker's own references. Run it when the window closes, after the panel forgot
    // its pointers (before or after the frame's close). The wrappers stay, their containers gone.
    void releaseViews();
    // releaseViews, then deletes the container wrappers still listed.
    void releaseAll();
    // A wrapper made here is being deleted by its owner.
    void forgetWrapper(CZUBViewContainerWrapper* wrapper);

    size_t getViewCount() const { return views.size(); }
    size_t getContainerCount() const { return wrappers.size(); }

private:
    std::vector<VSTGUI::CView*> views;
    std::vector<CZUBViewContainerWrapper*> wrappers;
};

} // namespace Quendra
