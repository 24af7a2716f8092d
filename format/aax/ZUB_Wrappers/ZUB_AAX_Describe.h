#pragma once

// The effect description of the AAX plug-in and the process-wide tables of the binding, built
// when the library loads and read-only afterwards.

#include "AAX.h"

#include "ZUBIndexSpace.h"

#include <cstdint>

class AAX_ICollection;
class AAX_IEffectDescriptor;
class AAX_IComponentDescriptor;

// "%d: %s" of index and parameter name, one per index 0..16 ("0: Output" .. "7: Bypass",
// "8: -" .. "16: -"): the host parameter identifiers, and the keys mapping them back to indexes.
constexpr int32_t kNumAAXParameterIDs = kNumParameterSlots;
extern const char* const kAAXParameterIDs[kNumAAXParameterIDs];
// Product parameter k reaches the algorithm through data-in port k + 1.
extern const bool kParameterPortEnabled[kNumParameters];
// Engine index shown by each custom meter; -1 for none (all, in this product).
extern const int32_t kMeterParameterMap[64];
// The 66 meter identifiers in table order.
extern const AAX_CTypeID kMeterIDs[66];

constexpr const char* kEffectIdentifier = "com.quendra.aax.zubharpenfold";
constexpr const char* kMasterBypassID = "MasterBypassID";
constexpr uint32_t kPackageVersion = 0x10A03;
constexpr uint32_t kEffectCategoryReverb = 8;
constexpr const char* kPageTableResource = "ZUBHarpenfoldPageTables.xml";
// Where assertion reports say they come from.
constexpr const char* kDescribeSourcePath = "format/aax/ZUB_Wrappers/ZUB_AAX_Describe.cpp";

// [registration thread]
AAX_Result describeEffect(AAX_IEffectDescriptor* effect);
void describeMonoComponent(AAX_IComponentDescriptor* component);
void describeStereoComponent(AAX_IComponentDescriptor* component);
void describeMonoToStereoComponent(AAX_IComponentDescriptor* component);
