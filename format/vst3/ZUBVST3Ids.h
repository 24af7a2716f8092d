#pragma once

// What the VST3 plug-in tells hosts about itself: factory information, the two class ids,
// the message ids shared by processor and controller, and the host parameter ids of its own.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace Quendra {

inline constexpr const char* kVST3Vendor = "Quendra";
// The factory's web address is the maker's home page (kMakerHomePage).
inline constexpr const char* kVST3VendorEmail = "support@quendra-audio.com";

inline constexpr const char* kVST3EffectName = "ZUB Harpenfold";
inline constexpr const char* kVST3ControllerName = "ZUB HarpenfoldController";
inline constexpr const char* kVST3SubCategories = "Fx|Reverb";
inline constexpr const char* kVST3Version = "1.10.3";
inline constexpr const char* kVST3SdkVersion = "VST 3.7.8";

// Class ids of the processor component and of the edit controller.
extern const Steinberg::FUID kVST3EffectClassId;
extern const Steinberg::FUID kVST3ControllerClassId;

// Controller -> processor: raw bytes for the engine's onControllerMessage.
inline constexpr const char* kMessageControllerToProcessor = "CntToProc";
inline constexpr const char* kAttributeControllerData = "MyCntData";
// Processor -> controller: raw bytes for the product controller's onProcessorMessage.
inline constexpr const char* kMessageProcessorToController = "ProcToCntr";
inline constexpr const char* kAttributeProcessorData = "MyProcData";

// Largest message carried either way, in bytes.
inline constexpr Steinberg::uint32 kMaxMessageBytes = 1024;

// Most channels one bus may carry.
inline constexpr Steinberg::int32 kMaxBusChannels = 24;

} // namespace Quendra
