#pragma once

// A small editor window for tests: a headless Quendra::ZUBFrame with a root container (below a
// band of the given height, for a preset bar), the engine containers made through a view
// tracker, and records of what the controls report.

#include "CZUBViewContainer.h"
#include "CZUBViewContainerWrapper.h"
#include "CZUBViewTracker.h"
#include "ZUBFrame.h"
#include "ZUBMasterGraphicalEngine.h"

#include "vstgui/CControl.h"
#include "vstgui/Headless.h"
#include "vstgui/VSTGUIEditorInterface.h"

#include <utility>
#include <vector>

namespace zubtest {

class TestWindow : public ZUBMasterGraphicalEngine,
                   public VSTGUI::IControlListener,
                   public VSTGUI::VSTGUIEditorInterface
{
public:
    explicit TestWindow(const ZUBRect& panel = ZUBRect{0, 0, 435, 327}, double band = 0.0)
        : panel(panel), band(band)
    {
    }
    ~TestWindow() override
    {
        close();
        tracker.releaseAll(); // the container wrappers their owners left
    }

    // Opens the frame headless at the zoom (window = panel size with the band x zoom).
    bool open(double zoom = 1.0)
    {
        close();
        const int32_t w = static_cast<int32_t>(panel.getWidth() * zoom);
        const int32_t h = static_cast<int32_t>((panel.getHeight() + band) * zoom);
        zubFrame = new Quendra::ZUBFrame(VSTGUI::CRect(0, 0, w, h), this);
        frame = zubFrame;
        if (!zubFrame->open(nullptr, VSTGUI::kPlatformHeadless))
            return false;
        zubFrame->setZoom(zoom);
        root = new Quendra::CZUBViewContainer(
            VSTGUI::CRect(panel.left, panel.top + band, panel.right, panel.bottom + band));
        root->setMouseableArea(root->getViewSize());
        zubFrame->addView(root);
        return true;
    }

    // The tracker releases what lies outside the frame and the frame the rest; either may go
    // first. As in the editor window, the container wrappers stay for their owners to delete.
    void close(bool trackerFirst = true)
    {
        if (trackerFirst)
            tracker.releaseViews();
        if (zubFrame) {
            Quendra::ZUBFrame* f = zubFrame;
            zubFrame = nullptr;
            frame = nullptr;
            root = nullptr;
            f->close();
        }
        tracker.releaseViews();
    }

    VSTGUI::HeadlessWindow* window() const { return VSTGUI::Headless::windowOf(zubFrame); }
    Quendra::ZUBFrame* getZUBFrame() const { return zubFrame; }
    VSTGUI::CViewContainer* getRoot() const { return root; }
    Quendra::CZUBViewTracker& getTracker() { return tracker; }
    Quendra::CZUBViewContainerWrapper* createContainer(const ZUBRect& rect)
    {
        return static_cast<Quendra::CZUBViewContainerWrapper*>(createViewContainer(rect));
    }

    // ZUBMasterGraphicalEngine
    void setBackground(ZUBBitmap*) override {}
    void setBackgroundById(int32_t) override {}
    void addViewContainer(ZUBViewContainer* container) override
    {
        VSTGUI::CViewContainer* view = Quendra::toolkitContainerOf(container);
        if (root && view)
            root->addView(view);
    }
    void removeViewContainer(ZUBViewContainer* container) override
    {
        VSTGUI::CViewContainer* view = Quendra::toolkitContainerOf(container);
        if (root && view)
            root->removeView(view, false);
    }
    ZUBViewContainer* createViewContainer(const ZUBRect& rect) override
    {
        return tracker.createViewContainer(rect, this, this, false);
    }
    bool hasViewContainer(ZUBViewContainer* container) override
    {
        VSTGUI::CViewContainer* view = Quendra::toolkitContainerOf(container);
        return root && view && root->isChild(view);
    }
    ZUBBitmap* createBitmap(int32_t, int32_t) override { return nullptr; }
    ZUBPoint getMousePosition() override { return ZUBPoint{}; }
    uint32_t getMouseButtons() override { return 0; }
    void setKnobMode(int32_t) override {}
    void editParameter(int32_t index, double value) override { edits.emplace_back(index, value); }
    void resize(int32_t, int32_t) override {}
    void setResizing(bool) override {}
    void invalidateFrame() override { ++frameInvalidations; }
    void* getHostData() override { return nullptr; }
    ZUBBaseEditor* getEditor() override { return nullptr; }
    void onParameterMouseDown(int32_t index, uint32_t buttons) override
    {
        hostClicks.emplace_back(index, buttons);
    }

    // IControlListener
    void valueChanged(VSTGUI::CControl* control) override
    {
        valueChanges.emplace_back(control->getTag(), static_cast<double>(control->getValue()));
    }

    std::vector<std::pair<int32_t, double>> edits;
    std::vector<std::pair<int32_t, double>> valueChanges;
    std::vector<std::pair<int32_t, uint32_t>> hostClicks;
    int frameInvalidations = 0;

private:
    ZUBRect panel;
    double band;
    Quendra::ZUBFrame* zubFrame = nullptr;
    VSTGUI::CViewContainer* root = nullptr;
    Quendra::CZUBViewTracker tracker;
};

} // namespace zubtest
