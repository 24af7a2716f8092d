#pragma once

// The AAX implementation of ZUBMasterController, embedded in the parameters object of one
// instance. It owns the product controller and the preset manager and carries every change of
// the index space to the host's automation, the undo history, the open editor and, for indexes
// 8..16, through the direct-data timer to the algorithm.
//
// Threads: the ZUBMasterController operations run on the host's non-real-time threads (the
// parameters object's calls) and on the GUI thread (the editor), always under the product lock
// (ZUB_AAX_Threads.h). What they send the editor is shown at once on the GUI thread and handed
// over from any other (ZUB_AAX_EditorLink::showParameter). The pending values and the outgoing
// message are handed to the direct-data timer (another host thread) without a lock: each pending
// slot is an atomic exchanged by the timer, and the outgoing message sits in a one-slot mailbox
// whose state word says who may touch the bytes (the timer never waits on it).

#include "ZUB_AAX_Layout.h"

#include "ZUBIndexSpace.h"
#include "ZUBMasterController.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZUBHarpenfoldController;
class ZUBPresetManager;
class ZUB_AAX_EditorLink;
class ZUB_AAX_GUIObjectLink;
class ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper;

class ZUB_AAX_ControllerWrapper final : public ZUBMasterController
{
public:
    // [GUI thread] Builds the product controller and the preset manager with this as their master.
    explicit ZUB_AAX_ControllerWrapper(ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper* owner);
    // [the host's GUI thread, which releases the parameters object] Under the product lock: a GUI
    // object still linked is told first (its editor's window closes and lets go of this wrapper,
    // the product controller and the preset manager).
    ~ZUB_AAX_ControllerWrapper() override;
    ZUB_AAX_ControllerWrapper(const ZUB_AAX_ControllerWrapper&) = delete;
    ZUB_AAX_ControllerWrapper& operator=(const ZUB_AAX_ControllerWrapper&) = delete;

    // ZUBMasterController [non-real-time threads, product lock held]
    void setParameter(int32_t index, double value) override;
    int32_t writeSetting(uint32_t index, double value) override;
    int32_t readSetting(int32_t index, double* value) override;
    bool sendMessageToProcessor(const void* data, uint32_t size) override;
    ZUBPresetManager* getPresetManager() override;
    ZUBBaseParametersController* getParametersController() override;
    ZUBBaseEditor* getEditor() override;

    // [product lock held] Host automation of parameters 0..7 (touch, set clamped to 0..1, release;
    // only the set inside a gesture or while the host's state is restored) and undo tracking of
    // those stored in presets. While the host's own update of a parameter is being applied nothing
    // is sent back to the host.
    void automateParameter(int32_t index, double value);
    // [GUI thread] The user's gesture on the control of parameter 0..7 (a knob drag): the host's
    // parameter is touched at the begin and released at the end, and every edit between is a set,
    // so the host records one gesture. A second begin or an end without a begin does nothing.
    void beginGesture(int32_t index);
    void endGesture(int32_t index);
    // [GUI thread] Releases every parameter still in a gesture (its window closes mid-drag).
    void endGestures();

    // [non-real-time threads, product lock held] Runs setParameter for a value the host reports,
    // without echoing it to the host.
    void applyHostUpdate(int32_t index, double value);
    // [non-real-time threads, product lock held] The host's state (the product's chunk data) to the
    // product controller's setChunk. The restored values reach the host as plain sets (no touch,
    // no release: the host records no user edit), and through it the algorithm and the editor.
    void restoreHostState(const void* data, int32_t size);

    // [GUI thread, product lock held] The editor of this instance (not owned); set when a view
    // opens.
    void setEditor(ZUB_AAX_EditorLink* link) { editor = link; }
    ZUB_AAX_EditorLink* getEditorLink() const { return editor; }
    // [GUI thread, product lock held] The GUI object of this instance (not owned), told when this
    // wrapper goes; set while the GUI object is initialised with this instance.
    void setGUIObject(ZUB_AAX_GUIObjectLink* link) { guiObject = link; }
    ZUB_AAX_GUIObjectLink* getGUIObject() const { return guiObject; }

    // [product lock held] The last value set for index 0..16, -1.0 outside.
    double getValue(int32_t index) const;
    // [product lock held] The notifying guard as the editor's own notices use it: calls the
    // product controller's onParameterChanged unless a call is already running.
    void notifyProductController(int32_t index, double value);
    // [product lock held] Stores a value of index 8..16 for the algorithm.
    void storePending(int32_t index, double value);
    void storeValue(int32_t index, double value);

    // [direct-data timer thread] Takes every pending value of 8..16 into out[8..16] (-1.0 where
    // none) and clears them. False, and out untouched, when nothing changed since the last take.
    bool takePending(double out[kNumParameterSlots]);
    // [direct-data timer thread] Takes the outgoing message into out (kAAXMessageBytes, zero
    // padded). Returns its size, 0 when there is none.
    uint64_t takeOutgoingMessage(unsigned char* out);
    // [direct-data timer thread] The timer's working copy of private data field 21.
    MessageBlock* getMessageImage() { return messageImage.get(); }

    // [any thread] Whether a controller message waits for the timer.
    bool hasOutgoingMessage() const;

private:
    enum MailboxState : int32_t
    {
        kMailboxEmpty,
        kMailboxWriting,
        kMailboxFull,
        kMailboxReading,
    };

    ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper* owner = nullptr;
    std::unique_ptr<ZUBHarpenfoldController> productController;
    bool notifying = false;
    std::unique_ptr<ZUBPresetManager> presetManager;
    ZUB_AAX_EditorLink* editor = nullptr;
    ZUB_AAX_GUIObjectLink* guiObject = nullptr;
    double values[kNumParameterSlots] = {};
    std::atomic<double> pending[kNumParameterSlots];
    std::atomic<bool> pendingChanged{false};
    std::unique_ptr<MessageBlock> messageImage;
    std::atomic<int32_t> mailbox{kMailboxEmpty};
    uint64_t outgoingSize = 0;
    unsigned char outgoingMessage[kAAXMessageBytes] = {};
    int32_t hostUpdateDepth = 0;         // > 0 while a host update is being applied
    int32_t restoreDepth = 0;            // > 0 while the host's state is being restored
    bool inGesture[kNumParameters] = {}; // touched by the editor until the gesture ends
};
