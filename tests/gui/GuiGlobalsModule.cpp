// A small shared library built from the editor's libraries, loaded and unloaded by
// GuiGlobalsLoadTest: it exposes the record of the globals' set-up and release, the settings the
// set-up read, one exercise that opens a window, decodes an image and draws text, and one that
// runs the product's window with its shared idle, and one that leaves helper programs running.

#include "IdleUpdate_ZUB_Handler.h"
#include "TestWindow.h"
#include "ZUBBitmapAutoReleaseHandler.h"
#include "ZUBGuiGlobals.h"
#include "ZUBImageIds.h"
#include "ZUBKickButton.h"
#include "ZUBResource.h"
#include "ZUBSettings.h"
#include "ZUBTextLabel.h"
#include "ZUBVSTGUIEditorWrapperV2.h"
#include "ZUBWin32.h"

#define ZUBTEST_EXPORT extern "C" __attribute__((visibility("default")))

ZUBTEST_EXPORT int zubtest_trace(const char** steps, int capacity)
{
    return Quendra::getGuiGlobalsTrace(steps, capacity);
}

ZUBTEST_EXPORT void zubtest_set_sink(void (*sink)(const char*))
{
    Quendra::setGuiGlobalsTraceSink(sink);
}

ZUBTEST_EXPORT void zubtest_settings(int* hints, int* zoomPercent)
{
    *hints = gHintsEnabled;
    *zoomPercent = gZoomPercent;
}

// Opens a headless window with a label and an image button, draws it and closes it again.
ZUBTEST_EXPORT int zubtest_exercise()
{
    zubtest::TestWindow window(ZUBRect{0, 0, 200, 160});
    if (!window.open(1.0))
        return 0;
    ZUBViewContainer* c = window.createViewContainer(ZUBRect{0, 0, 200, 160});
    window.addViewContainer(c);
    auto* label = new ZUBTextLabel(ZUBRect{0, 0, 200, 20}, 1, kZUBAlignCentre);
    label->setText("Harpenfold");
    c->addControl(label);
    c->addControl(new ZUBKickButton(ZUBRect{0, 30, 120, 150}, 76, getSharedBitmap(kBitmapDesignerPhoto)));
    ZUBViewContainer* unattached = window.createViewContainer(ZUBRect{0, 0, 50, 50});
    unattached->addControl(new ZUBTextLabel(ZUBRect{0, 0, 50, 14}, 1, kZUBAlignLeft));
    window.getZUBFrame()->invalid();
    const int drawn = window.window()->redraw();
    window.close();
    return drawn > 0 && getSharedBitmap(kBitmapDesignerPhoto)->getWidth() == 120 ? 1 : 0;
}

// Opens the product's window, lets the shared idle tick, and releases the window while it is
// still open (its destructor closes it). The idle handler stays registered for the unload.
ZUBTEST_EXPORT int zubtest_product_window()
{
    auto* window = new Quendra::ZUBVSTGUIEditorWrapperV2();
    if (!window->open(nullptr, VSTGUI::kPlatformHeadless)) {
        window->release();
        return 0;
    }
    window->updateParameter(81, 1.0); // the rear face
    const int before = window->getRefreshCountdown();
    VSTGUI::Headless::advanceTime(100);
    const bool ticked = window->getRefreshCountdown() == before - 3;
    VSTGUI::Headless::windowOf(window->getFrame())->redraw();
    window->release();
    Quendra::IdleUpdate_ZUB_Handler* handler = Quendra::ZUBVSTGUIEditorWrapperV2::getIdleUpdateHandler();
    return ticked && handler && !handler->getTimer() ? 1 : 0;
}

// Shows a message box and opens a web address, as the editor's buttons do, and returns while the
// helper programs behind them still run.
ZUBTEST_EXPORT void zubtest_start_helpers()
{
    MessageBoxW(nullptr, u"Still shown when the library goes", u"Harpenfold", MB_OK);
    ShellExecuteW(nullptr, u"open", u"https://example.org/", nullptr, nullptr, SW_SHOW);
}
