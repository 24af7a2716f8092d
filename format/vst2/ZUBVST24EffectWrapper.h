#pragma once

#include "AudioEffectX.h"
#include "ZUBIndexSpace.h"
#include "ZUBMessageQueue.h"
#include "ZUBMessagesToEngine.h"

#include <atomic>
#include <cstdint>

class ZUBBaseAudioProcessor;
class ZUBBaseParametersController;
class ZUBPresetManager;
class ZUBVST24EditorLink;
class ZUBVST24MasterAudioEffect;
class ZUBVST24MasterController;

// The VST 2.4 effect: owns the engine, the product controller, the master controller (with the
// preset manager), the master audio effect and the editor, and maps the host's calls onto them.
//
// Values of indexes 0..16 cross from the threads that set them to the audio thread and to the
// editor through two value tables and per-index change marks, all atomic: a writer stores the
// value before it sets the mark (release), a reader clears the mark before it reads the value
// (acquire), so a value that arrives during a read is seen at the next block or idle.
//
// The product side (product controller, preset manager, editor) is reached only while the
// library's product lock is held (ZUBVST24ProductLock.h): by the dispatcher's calls that reach it,
// on whatever thread they come (Ardour idles the editor on a thread of its own and sets chunks on
// its GUI thread), and by every call on the GUI thread but the real-time ones (processing events,
// start and stop, bypass, tail size). The GUI thread is the thread that created the effect,
// opened it (effOpen) or last opened its editor (effEditOpen), told by a mark of that thread, not
// by its id (the C library reuses the ids of ended threads); its setParameter reaches the product
// side at once. A parameter change that the host makes on another thread only stores atomics (the
// audio thread never waits for the lock) and reaches the product controller and the preset
// manager's change tracking at the next call that takes the lock (the editor's idle, a chunk
// request), before that call's own work.
//
// Below, [GUI thread] means a host thread that holds the product lock (the dispatcher takes it for
// those calls); [host thread] a call that takes no lock and reads only atomics and constants.
//
// Values handed to the engine are limited to 0..1 and a NaN is not handed on (the engine keeps
// its previous value); the tables still report what the host sent.
class ZUBVST24EffectWrapper final : public AudioEffectX
{
public:
    using EditorFactory = ZUBVST24EditorLink* (*)(ZUBVST24EffectWrapper* effect);

    // Indexes 0..kHostIndexLimit-1 are those setParameter acts on (17 and above mark a refresh).
    static constexpr int32_t kHostIndexLimit = 96;
    static constexpr uint32_t kMessageQueueSlots = 8;
    static constexpr uint32_t kMaxMessageBytes = 1024;

    // [host thread; takes the product lock] A new effect on the host's callback, with the editor
    // from editorFactory (none when it or its result is null). Null when a part cannot be created.
    static ZUBVST24EffectWrapper* create(audioMasterCallback audioMaster, EditorFactory editorFactory);

    // [host thread; takes the product lock] Deletes the editor first (its view may still reach the
    // rest), then the engine, the product controller, the master controller with the preset
    // manager and the master audio effect, clearing every link to them on the way.
    ~ZUBVST24EffectWrapper() override;

    // [any thread] The calls that reach the product side, and every call on the GUI thread but the
    // real-time ones, hold the product lock and first run the work that other threads left (see
    // above); the others take no lock.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // AudioEffect
    void suspend() override;                 // [host thread, not processing] engine reset
    void resume() override;                  // [host thread, not processing] engine reset
    void setSampleRate(float rate) override; // [host thread, not processing]
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override; // [audio thread]
    void processDoubleReplacing(double** inputs, double** outputs,
                                int32_t sampleFrames) override; // [audio thread]
    // [any thread] Stores into the value tables; the product side hears of it at once on the GUI
    // thread (with the product lock) or on a thread that holds the lock, later otherwise.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;                             // [any thread]
    void setProgramName(char* name) override;                               // [GUI thread]
    void getProgramName(char* name) override;                               // [GUI thread]
    void getParameterLabel(int32_t index, char* label) override;            // [host thread]
    void getParameterDisplay(int32_t index, char* text) override;           // [host thread]
    void getParameterName(int32_t index, char* text) override;              // [host thread]
    int32_t getChunk(void** data, bool isPreset) override;                  // [GUI thread]
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override; // [GUI thread] no host edits

    // AudioEffectX, all [host thread] but getProgramNameIndexed [GUI thread]
    bool canParameterBeAutomated(int32_t index) override;
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;

    // The binding's own operations.
    // [any thread] Whether the calling thread is the GUI thread: the thread that took the role last
    // and is still running (a thread started later never passes for it). Reads a thread variable
    // and an atomic only.
    bool isGuiThread() const;
    // [holder of the product lock] Host changes from other threads reach the product controller
    // and the preset manager; messages of the engine reach the product controller. Not
    // re-entered.
    void runGuiThreadWork();
    // [GUI thread] A change made by the product controller while it is being notified: for
    // indexes 0..16 the value for the engine and the editor (the host's table stays), for 17..57
    // a refresh mark.
    void storeProductSideValue(int32_t index, double value);
    // [GUI thread] The work on the product side for a change of index: the product controller's
    // notification (unless the master controller is automating or notifying), the preset
    // manager's change tracking and the open view. NaN values of indexes 0..16 are dropped, the
    // others limited to 0..1.
    void notifyProductSide(int32_t index, double value);
    // [GUI thread] Queues a message for the engine (before the next block); see
    // ZUBMessagesToEngine for what happens while the host does not process.
    bool queueMessageToEngine(const void* data, uint32_t size);
    // [audio thread] Queues a message for the product controller (GUI thread).
    bool queueMessageToController(const void* data, uint32_t size);

    // [GUI thread] For the editor's idle: takes the change mark of index (0..16) and gives the
    // value to show (limited to 0..1); false when unmarked or when the value is NaN.
    bool takeGuiChange(int32_t index, double* value);
    // [GUI thread] Takes the refresh mark (an index of 17 or more arrived).
    bool takeRefreshPending();
    // [GUI thread] Shows a value in the open view, if any.
    void updateView(int32_t index, double value);

    ZUBBaseAudioProcessor* getEngine() { return engine; }
    ZUBVST24MasterController* getMasterController() { return masterController; }
    ZUBBaseParametersController* getProductController() { return productController; }
    ZUBPresetManager* getPresetManager() { return presetManager; }
    ZUBVST24EditorLink* getEditorLink() { return editorLink; }
    // The channel counts of the last accepted speaker arrangement (2 and 2 until one arrives).
    int32_t getInputChannels() const;
    int32_t getOutputChannels() const;

private:
    ZUBVST24EffectWrapper(audioMasterCallback audioMaster, EditorFactory editorFactory);
    bool build();
    void rememberGuiThread();
    // [audio thread] Messages, then the changed values, to the engine.
    void applyChangesToEngine();
    template <typename Sample> void processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames);

    EditorFactory editorFactory = nullptr;
    // Channel counts of the last accepted arrangement: inputs in the low byte, outputs above.
    std::atomic<uint32_t> speakerLayout{kVST24StereoLayout};

    ZUBBaseAudioProcessor* engine = nullptr;
    ZUBVST24MasterAudioEffect* masterAudio = nullptr;
    ZUBBaseParametersController* productController = nullptr;
    ZUBVST24MasterController* masterController = nullptr;
    ZUBPresetManager* presetManager = nullptr; // the master controller's
    ZUBVST24EditorLink* editorLink = nullptr;  // the editor, also the base's editor

    // The value tables of indexes 0..16 and their marks.
    std::atomic<float> floatValues[kNumParameterSlots];
    std::atomic<double> doubleValues[kNumParameterSlots];
    std::atomic<bool> dspChanged[kNumParameterSlots];
    std::atomic<bool> dspChangedAny{false};
    std::atomic<bool> guiChanged[kNumParameterSlots];
    std::atomic<bool> refreshPending{false};

    // Host changes made on other threads, waiting for the GUI thread (for indexes 0..16 the GUI
    // thread takes the newest value from floatValues instead).
    std::atomic<float> productSideValues[kHostIndexLimit];
    std::atomic<bool> productSidePending[kHostIndexLimit];
    std::atomic<bool> productSidePendingAny{false};

    // The mark of the thread in the GUI-thread role (see isGuiThread); 0 for none.
    std::atomic<uint64_t> guiThread{0};
    // The audio thread reads all of these: none may fall back to a lock.
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free &&
                  std::atomic<uint64_t>::is_always_lock_free);
    bool runningGuiWork = false; // GUI thread only

    ZUBMessagesToEngine messagesToEngine;                                       // GUI -> audio
    ZUBMessageQueue<kMessageQueueSlots, kMaxMessageBytes> messagesToController; // audio -> GUI
    uint8_t guiMessageBuffer[kMaxMessageBytes] = {};                            // GUI thread only

    static constexpr uint32_t kVST24StereoLayout = 2u | (2u << 8);
};
