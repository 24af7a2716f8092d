#include "IdleUpdate_ZUB_Handler.h"

#include "ZUBBitmapAutoReleaseHandler.h"
#include "ZUBGuiGlobals.h"
#include "ZUBVSTGUIEditorWrapperV1.h"

#include "base/source/updatehandler.h"

#include <algorithm>
#include <vector>

namespace Quendra {

IdleUpdate_ZUB_Handler::IdleUpdate_ZUB_Handler() = default;

IdleUpdate_ZUB_Handler::~IdleUpdate_ZUB_Handler()
{
    if (timer) {
        timer->stop();
        timer->release();
        timer = nullptr;
    }
    traceGuiGlobalsStep("release idle handler");
}

void IdleUpdate_ZUB_Handler::onTimer(Steinberg::Timer*)
{
    // The handler stays while the tick runs, whatever the windows do.
    Steinberg::IPtr<IdleUpdate_ZUB_Handler> guard(this);
    if (Steinberg::UpdateHandler* updates = Steinberg::UpdateHandler::instance(false))
        updates->triggerDeferedUpdates();
    // Walk a copy: an idle tick may open or close windows, which changes the list under us.
    const std::vector<ZUBMasterGraphicalEngine*> tick(gOpenEditors);
    for (ZUBMasterGraphicalEngine* window : tick) {
        if (std::find(gOpenEditors.begin(), gOpenEditors.end(), window) == gOpenEditors.end())
            continue; // closed (or destroyed) by an earlier window's tick
        // Only window wrappers join the list.
        static_cast<ZUBVSTGUIEditorWrapperV1*>(window)->onIdle();
    }
}

void IdleUpdate_ZUB_Handler::onOpenEditorsChanged()
{
    if (!gOpenEditors.empty() && !timer) {
        timer = Steinberg::Timer::create(this, kPeriodMs);
    } else if (gOpenEditors.empty() && timer) {
        timer->stop();
        timer->release();
        timer = nullptr;
    }
}

} // namespace Quendra
