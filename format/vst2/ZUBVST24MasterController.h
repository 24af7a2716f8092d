#pragma once

#include "ZUBIndexSpace.h"
#include "ZUBMasterController.h"

#include <cstdint>

class ZUBVST24EffectWrapper;
class ZUBBaseEditor;

// The VST 2.4 binding's ZUBMasterController: the product side's way to the host, the engine and
// the editor. Owns the instance's preset manager; the product controller and the product editor
// are the effect's and the editor's. GUI thread only (all of it, the guards included).
class ZUBVST24MasterController final : public ZUBMasterController
{
public:
    // Creates the preset manager on itself; check getPresetManager() for null (out of memory).
    explicit ZUBVST24MasterController(ZUBVST24EffectWrapper* effect);
    // Deletes the preset manager.
    ~ZUBVST24MasterController() override;
    ZUBVST24MasterController(const ZUBVST24MasterController&) = delete;
    ZUBVST24MasterController& operator=(const ZUBVST24MasterController&) = delete;

    // [GUI thread] Host parameters (kParamFlagHostParameter) become host edits (begin, automated
    // value, end; the value only during a gesture of the user's on it), but not while the host
    // restores its state; other indexes go to the effect's setParameter. A change made by the
    // product controller while it is being notified is stored, tracked and shown without
    // notifying it again; one made during the editor's notification is itself sent to the host.
    void setParameter(int32_t index, double value) override;
    int32_t writeSetting(uint32_t index, double value) override;
    int32_t readSetting(int32_t index, double* value) override;
    // [GUI thread] Queues a message for the engine, which gets it before the next block. False
    // without an effect, for a message above 1024 bytes or when the queue is full.
    bool sendMessageToProcessor(const void* data, uint32_t size) override;
    ZUBPresetManager* getPresetManager() override { return presetManager; }
    ZUBBaseParametersController* getParametersController() override { return productController; }
    ZUBBaseEditor* getEditor() override { return productEditor; }

    // [GUI thread] An edit made in the editor: told to the host (for host parameters) and stored
    // by the effect, without notifying the product controller (the editor does that afterwards).
    void automateHostParameter(int32_t index, double value);

    // [GUI thread] The begin and end of the user's gesture on the control of a host parameter (a
    // knob drag, a wheel turn): the host hears one begin edit and one end edit around the
    // gesture's automated values. Other indexes, a second begin and an end without a begin tell
    // the host nothing.
    void beginGesture(int32_t index);
    void endGesture(int32_t index);
    // [GUI thread] Ends the gestures still running (the editor's window closes mid-drag): a host
    // must not keep the parameter in an edit.
    void endGestures();

    // [GUI thread] Links set by the effect (product controller) and the editor (product panel of
    // the open view); null clears them.
    void setParametersController(ZUBBaseParametersController* controller) { productController = controller; }
    void setProductEditor(ZUBBaseEditor* editor) { productEditor = editor; }
    // [GUI thread] The effect is going; nothing more reaches it.
    void detachEffect() { effect = nullptr; }

    // Re-entry guards, GUI thread only.
    bool viewEditNotifying = false; // the editor is notifying the product controller
    bool notifying = false;         // the product controller is being notified
    bool automating = false;        // automateHostParameter runs
    // The host restores its state (effSetChunk): the values it gave are no edits of the user's, so
    // host parameters go to the effect, the preset manager and the editor, not back to the host.
    bool restoring = false;

private:
    void sendToHost(int32_t index, double value);

    ZUBVST24EffectWrapper* effect = nullptr;                  // not owned
    ZUBPresetManager* presetManager = nullptr;                // owned
    ZUBBaseParametersController* productController = nullptr; // not owned (the effect's)
    ZUBBaseEditor* productEditor = nullptr;                   // not owned (the editor's)
    bool inGesture[kNumParameters] = {};                      // the host has a begin edit of it
};
