#pragma once

// The product panel: the reverberator's own editor surface of 435 x 327 pixels with two faces.
// The front carries the seven knobs with a value text under each and the bypass switch; a click
// on its top strip turns the panel over. The rear shows the version, the plug-in format's credit
// line and the web button; a click anywhere else turns it back. The panel reaches its window only
// through ZUBMasterGraphicalEngine: it builds its containers and controls when the window opens,
// turns control changes into edits (editParameter) and the face notices 81 and 82, and shows
// every value it is told. It never turns on its own: the notices come back through
// updateParameter, so every open editor of the instance turns together.
// Threads: GUI thread only, like its window.

#include "ZUBBaseEditor.h"

#include <cstdint>

class ZUBAnimKnob;
class ZUBFont;
class ZUBKickButton;
class ZUBOnOffButton;
class ZUBTextLabel;
class ZUBViewContainer;

// The plug-in format's credit line on the rear panel.
inline constexpr char kCreditVST[] = "VST PlugIn Technology by Steinberg"; // VST3 and VST 2.4
inline constexpr char kCreditAAX[] = "AAX Native by Avid Technology";
// The version text on the rear panel (the same in all three plug-ins).
inline constexpr char kPanelVersionText[] = "v.1.10.3";

// [load thread] The credit line of this library's plug-in format (kCreditVST until set); each
// binding sets its own once, while its library loads, before any window opens. The text must live
// as long as the library.
void setPluginFormatCredit(const char* text);
const char* getPluginFormatCredit();

class ZUBHarpenfoldEditor : public ZUBBaseEditor
{
public:
    // Panel states.
    static constexpr int32_t kFrontShown = 10;
    static constexpr int32_t kRearShown = 11;
    // Knobs and value labels, by parameter index 0 (Output) to 6 (Detune).
    static constexpr int32_t kNumKnobs = 7;

    ZUBHarpenfoldEditor(ZUBMasterGraphicalEngine* engine, const ZUBRect& size);
    // Releases what an open panel still holds (its window should have closed it first).
    ~ZUBHarpenfoldEditor() override;

    // Builds both faces through the engine; starts on the front. Every value label reads
    // "BETATEXT" until the first value of its index arrives.
    void open() override;
    // Forgets every control (the window's views own them) and deletes the two container
    // wrappers it asked the engine for; the toolkit containers go with the window.
    void close() override;
    // 0..6: knob and value text; 7: the switch (on from 0.5); 81 / 82: the rear / front face.
    // Nothing for other indexes, for values that are not finite, or while closed.
    void updateParameter(int32_t index, double value) override;
    // 0..7: editParameter; 12: the rear face is asked for (front only); 13: the front face (rear
    // only); 14: the front face (rear only), then the maker's web page in any state. Nothing
    // while closed.
    void valueChanged(int32_t tag, double value) override;
    void onIdleMouseState(uint32_t buttons) override;

    int32_t getPanelState() const { return panelState; }
    bool isOpen() const { return frontContainer != nullptr || rearContainer != nullptr; }
    ZUBViewContainer* getFrontContainer() const { return frontContainer; }
    ZUBViewContainer* getRearContainer() const { return rearContainer; }
    ZUBOnOffButton* getBypassSwitch() const { return bypassSwitch; }
    ZUBAnimKnob* getKnob(int32_t index) const;
    ZUBTextLabel* getValueLabel(int32_t index) const;
    ZUBKickButton* getWebButton() const { return webButton; }
    ZUBTextLabel* getCreditLabel() const { return creditLabel; }
    ZUBTextLabel* getVersionLabel() const { return versionLabel; }

    // The text under the knob of index 0..6 for value: the number and the unit (at most 7
    // characters of it): "0.0 dB", "25 %", "24 #", "-100 c". out holds kValueTextBytes.
    static constexpr int32_t kValueTextBytes = 48;
    static void formatValueText(int32_t index, double value, char* out);

private:
    void buildRearPanel(ZUBFont* versionFont, ZUBFont* creditFont);
    void buildFrontPanel();
    void addKnob(int32_t knobIndex);

    ZUBViewContainer* frontContainer = nullptr; // wrappers asked of the engine; owned while open
    ZUBViewContainer* rearContainer = nullptr;
    ZUBOnOffButton* bypassSwitch = nullptr; // the controls belong to their views
    ZUBAnimKnob* knobs[kNumKnobs] = {};
    ZUBTextLabel* valueLabels[kNumKnobs] = {};
    ZUBKickButton* frontLabelButton = nullptr; // tag 12
    ZUBKickButton* rearButton = nullptr;       // tag 13
    ZUBTextLabel* versionLabel = nullptr;
    ZUBTextLabel* creditLabel = nullptr;
    ZUBKickButton* webButton = nullptr; // tag 14
    int32_t panelState = kFrontShown;
};
