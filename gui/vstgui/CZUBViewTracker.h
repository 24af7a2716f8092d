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
// is in its view tree, and releaseAll releases the rest (containers that were never attached or
// were taken out, views of removed controls, with everything they hold). Holds a reference of its
// own to each tracked view, so the order in which the toolkit lets go does not matter.
// GUI thread only.
class CZUBViewTracker
{
public:
    CZUBViewTracker() = default;
    ~CZUBViewTracker();

    CZUBViewTracker(const CZUBViewTracker&) = delete;
    CZUBViewTracker& operator=(const CZUBViewTracker&) = delete;

    // A new, unattached container with view size and mouseable area rect, in a new wrapper that
    // this tracker owns.
    CZUBViewContainerWrapper* createViewContainer(const ZUBRect& rect, ZUBMasterGraphicalEngine* engine,
                                                  VSTGUI::IControlListener* listener, bool overlay);
    // A view that was made for one of the tracked containers (holds a reference to it).
    void trackView(VSTGUI::CView* view);

    // Releases every tracked view that lies in no container (and so everything inside it),
    // drops the tracker's own references and deletes the container wrappers. Run it when the
    // window closes, after the panel forgot its pointers (before or after the frame's close).
    void releaseAll();

    size_t getViewCount() const { return views.size(); }
    size_t getContainerCount() const { return wrappers.size(); }

private:
    std::vector<VSTGUI::CView*> views;
    std::vector<CZUBViewContainerWrapper*> wrappers;
};

} // namespace Quendra
