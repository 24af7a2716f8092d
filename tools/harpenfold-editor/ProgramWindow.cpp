#include "ProgramWindow.h"

#include "ZUBBaseEditor.h"
#include "ZUBDebugCheck.h"
#include "ZUBFrame.h"
#include "ZUBParameters.h"

ProgramWindow::ProgramWindow(std::FILE* edits) : edits(edits)
{
    for (int32_t i = 0; i < kNumParameters; ++i)
        values[i] = getDefaultParameterValue(i);
}

void ProgramWindow::setValue(int32_t index, double value)
{
    ZUB_REFUSE_IF(index < 0 || index >= kNumParameters);
    values[index] = value;
}

double ProgramWindow::getValue(int32_t index) const
{
    return index >= 0 && index < kNumParameters ? values[index] : 0.0;
}

bool ProgramWindow::openEditor(uint32_t parent, int zoomPercent)
{
    idleTicks = 0;
    const VSTGUI::PlatformType type = parent ? VSTGUI::kPlatformX11Window : VSTGUI::kPlatformTopLevel;
    if (!open(reinterpret_cast<void*>(uintptr_t(parent)), type))
        return false;
    applyZoom(zoomPercent);
    for (int32_t i = 0; i < kNumParameters; ++i)
        updateParameter(i, values[i]);
    return true;
}

uint32_t ProgramWindow::getWindowId() const
{
    return uint32_t(reinterpret_cast<uintptr_t>(getPlatformWindow()));
}

void ProgramWindow::applyZoom(int zoomPercent)
{
    if (!frame || !productPanel || zoomPercent == 0)
        return;
    const double zoom = zoomPercent / 100.0;
    const ZUBRect panel = productPanel->getSize();
    const double width = panel.getWidth();
    const double height = panel.getHeight() + kPresetBarHeight;
    const int zoomedWidth = static_cast<int>(width * zoom);
    const int zoomedHeight = static_cast<int>(height * zoom);
    const double applied = zoomedHeight / height;
    frame->setSize(zoomedWidth, zoomedHeight);
    getZUBFrame()->setZoom(applied);
    inverseZoom = 1.0 / applied;
    editorRect = ZUBRect{0, 0, static_cast<double>(zoomedWidth), static_cast<double>(zoomedHeight)};
}

void ProgramWindow::editParameter(int32_t index, double value)
{
    std::fprintf(edits, "edit %d %.6f\n", index, value);
    std::fflush(edits);
    if (index >= 0 && index < kNumParameters)
        values[index] = value;
    updateParameter(index, value);
}

void ProgramWindow::onIdle()
{
    ++idleTicks;
    ProgramWindowBase::onIdle();
}
