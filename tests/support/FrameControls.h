#pragma once

// The engine controls a window shows, found through its toolkit frame as a click finds them: for
// tests that look at an editor window the way its user does.

#include "CZUBBaseControlWrapper.h"

#include "vstgui/CFrame.h"

namespace zubtest {

// The engine control that a toolkit view shows, or null.
inline ZUBBaseControl* engineControlOf(VSTGUI::CView* view)
{
    auto* wrapper = dynamic_cast<Quendra::CZUBBaseControlWrapper*>(view);
    return wrapper ? wrapper->getEngineControl() : nullptr;
}

// The engine control of kind T on top at p (layout pixels of the window: the window at 100 %);
// null when there is none there, or another kind.
template <class T = ZUBBaseControl> T* controlOnFrameAt(VSTGUI::CFrame* frame, const VSTGUI::CPoint& p)
{
    return frame ? dynamic_cast<T*>(engineControlOf(frame->getViewAt(p, VSTGUI::kGetViewDeep))) : nullptr;
}

} // namespace zubtest
