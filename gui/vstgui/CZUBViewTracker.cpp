#include "CZUBViewTracker.h"

#include "CZUBViewContainer.h"
#include "CZUBViewContainerWrapper.h"

#include <algorithm>

using namespace VSTGUI;

namespace Quendra {

CZUBViewTracker::~CZUBViewTracker()
{
    releaseAll();
}

CZUBViewContainerWrapper* CZUBViewTracker::createViewContainer(const ZUBRect& rect,
                                                               ZUBMasterGraphicalEngine* engine,
                                                               IControlListener* listener, bool overlay)
{
    const CRect size(rect.left, rect.top, rect.right, rect.bottom);
    auto* container = new CZUBViewContainer(size);
    container->setViewSize(size, true);
    container->setMouseableArea(size);
    trackView(container);
    auto* wrapper = new CZUBViewContainerWrapper(engine, container, listener, overlay, this);
    wrappers.push_back(wrapper);
    return wrapper;
}

void CZUBViewTracker::trackView(CView* view)
{
    if (!view)
        return;
    view->remember();
    views.push_back(view);
}

void CZUBViewTracker::releaseViews()
{
    // A view outside every container still holds the reference its maker (or removeView without
    // release) handed over: that one is released here. A view the toolkit already let go of has
    // no such reference left, only the tracker's (count 1).
    for (CView* view : views) {
        if (!view->getParentView() && view->getNbReference() >= 2)
            view->forget();
    }
    for (CView* view : views)
        view->forget();
    views.clear();
}

void CZUBViewTracker::releaseAll()
{
    releaseViews();
    std::vector<CZUBViewContainerWrapper*> left;
    left.swap(wrappers);
    for (CZUBViewContainerWrapper* wrapper : left) {
        wrapper->detachTracker();
        delete wrapper;
    }
}

void CZUBViewTracker::forgetWrapper(CZUBViewContainerWrapper* wrapper)
{
    wrappers.erase(std::remove(wrappers.begin(), wrappers.end(), wrapper), wrappers.end());
}

} // namespace Quendra
