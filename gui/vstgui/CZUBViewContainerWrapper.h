#pragma once

#include "ZUBViewContainer.h"

namespace VSTGUI {
class CView;
class CViewContainer;
class IControlListener;
} // namespace VSTGUI

class ZUBMasterGraphicalEngine;

namespace Quendra {

class CZUBViewContainer;
class CZUBViewTracker;

// ZUBViewContainer over a toolkit container. When an engine control is added for the first time,
// its view factory makes the control's toolkit view (its peer) by the control's kind. Deleting
// the wrapper leaves the toolkit container alone: once in the window it belongs to the toolkit's
// view tree. Every operation does nothing, or answers false, 0 or -1, without a toolkit
// container. GUI thread only.
class CZUBViewContainerWrapper : public ZUBViewContainer
{
public:
    // engine: the window that made the container; listener: the window's control listener, which
    // every control view made here reports to; overlay: the preset bar's overlays, which the
    // window places on the frame itself; tracker: keeps the views made here for the window's close.
    CZUBViewContainerWrapper(ZUBMasterGraphicalEngine* engine, CZUBViewContainer* container,
                             VSTGUI::IControlListener* listener, bool overlay,
                             CZUBViewTracker* tracker = nullptr);
    // Leaves the tracker's list; the toolkit container is left alone.
    ~CZUBViewContainerWrapper() override;

    void setViewSize(const ZUBRect& rect) override;
    ZUBRect getViewSize() override;
    void setBackground(ZUBBitmap* bitmap) override;
    void setBackgroundById(int32_t id) override;
    void setBackgroundColour(const ZUBColour& colour) override;
    void setAlphaValue(float alpha) override;
    void setMouseEnabled(bool enabled) override;
    void setMouseableArea(const ZUBRect& rect) override;
    bool isAttached() override;
    void setAlwaysRedraw(bool on) override;
    // A child still in another container is taken out of it first; a container that holds this
    // one is refused (no cycles).
    bool addViewContainer(ZUBViewContainer* child) override;
    bool addControl(ZUBBaseControl* control) override;
    bool removeViewContainer(ZUBViewContainer* child) override;
    bool removeControl(ZUBBaseControl* control) override;
    // point in the coordinates of this container's children.
    int32_t getTagAt(const ZUBPoint& point, bool deep) override;
    bool hasViewContainer(ZUBViewContainer* child, bool deep) override;
    bool hasControl(ZUBBaseControl* control, bool deep) override;

    // The view factory: makes, sets up and adds the peer of a control that has none; null for
    // kinds without a view (0 and above 13).
    VSTGUI::CView* createToolkitView(ZUBBaseControl* control);

    CZUBViewContainer* getToolkitContainer() const { return container; }
    ZUBMasterGraphicalEngine* getEngine() const override { return engine; }
    VSTGUI::IControlListener* getListener() const { return listener; }
    bool isOverlay() const { return overlay; }
    // The tracker that made this wrapper is deleting it.
    void detachTracker() { tracker = nullptr; }

private:
    ZUBMasterGraphicalEngine* engine;
    bool overlay;
    CZUBViewContainer* container;
    VSTGUI::IControlListener* listener;
    CZUBViewTracker* tracker;
};

// The toolkit container of an engine container made by this binding; null for any other.
VSTGUI::CViewContainer* toolkitContainerOf(ZUBViewContainer* container);

} // namespace Quendra
