/*
 * Keeps one instance's parameter values beside the preset-bar window and funnels every edit,
 * whether from the editor or from the preset manager through Binding, into report, which prints
 * it, stores it, tells the preset manager and hands it back to the editor. Values set before an
 * open are pushed to the editor by openEditor.
 */
#include "ProgramWindow.h"

#include "ZUBDebugCheck.h"
#include "ZUBParameters.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"

// binding is declared before presetManager, so it is already constructed when its address is
// passed here; reordering those members would hand the preset manager an unconstructed binding.
ProgramWindow::ProgramWindow(std::FILE* edits)
    : edits(edits), presetManager(std::make_unique<ZUBPresetManager>(&binding))
{
    // The instance starts on its current preset, as a plug-in does without a host's state.
    for (int32_t i = 0; i < kNumParameters; ++i)
        values[i] = presetManager->currentRecord->values[i];
}

ProgramWindow::~ProgramWindow()
{
    close();
}

void ProgramWindow::setValue(int32_t index, double value)
{
    ZUB_REFUSE_IF(index < 0 || index >= kNumParameters);
    values[index] = value;
    if (getParameterFlags(index) & kParamFlagInPreset)
        presetManager->trackParameterChange(index, value);
}

double ProgramWindow::getValue(int32_t index) const
{
    return index >= 0 && index < kNumParameters ? values[index] : 0.0;
}

void ProgramWindow::markValuesRestored()
{
    *presetManager->referenceRecord = *presetManager->currentRecord;
    *presetManager->modifiedFlag = false;
}

bool ProgramWindow::openEditor(uint32_t parent, int zoomPercent)
{
    idleTicks = 0;
    if (zoomPercent != 0)
        presetManager->zoomPercent = zoomPercent; // this instance's; the setting stays as it is
    // As a binding does before its window opens (close drops the link).
    setFrameworkController(presetManager.get());
    const VSTGUI::PlatformType type = parent ? VSTGUI::kPlatformX11Window : VSTGUI::kPlatformTopLevel;
    // The X window id travels as the platform handle pointer; getWindowId turns it back into the
    // id.
    if (!open(reinterpret_cast<void*>(uintptr_t(parent)), type))
        return false;
    for (int32_t i = 0; i < kNumParameters; ++i)
        updateParameter(i, values[i]);
    return true;
}

uint32_t ProgramWindow::getWindowId() const
{
    return uint32_t(reinterpret_cast<uintptr_t>(getPlatformWindow()));
}

void ProgramWindow::editParameter(int32_t index, double value)
{
    report(index, value);
}

void ProgramWindow::report(int32_t index, double value)
{
    // Index 2 at 0.35 prints "edit 2 0.350000"; the flush lets a reader at the other end of a pipe
    // see each line at once.
    std::fprintf(edits, "edit %d %.6f\n", index, value);
    std::fflush(edits);
    // Only parameter indices are stored; other indices, such as notices, are still printed and
    // passed to the editor.
    if (index >= 0 && index < kNumParameters)
        values[index] = value;
    if (getParameterFlags(index) & kParamFlagInPreset)
        presetManager->trackParameterChange(index, value);
    updateParameter(index, value);
}

void ProgramWindow::onIdle()
{
    ++idleTicks;
    ZUBVSTGUIEditorWrapperV4_PresetBar::onIdle();
}

int32_t ProgramWindow::Binding::writeSetting(uint32_t index, double value)
{
    return writeRegistrySetting(index, value);
}

int32_t ProgramWindow::Binding::readSetting(int32_t index, double* value)
{
    return readRegistrySetting(static_cast<uint32_t>(index), value);
}

ZUBPresetManager* ProgramWindow::Binding::getPresetManager()
{
    return window.presetManager.get();
}

ZUBBaseEditor* ProgramWindow::Binding::getEditor()
{
    return window.isOpen() ? window.getEditor() : nullptr;
}
