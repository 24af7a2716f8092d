/*
 * Defines the processor and controller class ids the factory registers.
 */
#include "ZUBVST3Ids.h"

namespace Quendra {

const Steinberg::FUID kVST3EffectClassId(0x5A554248, 0x6650726F, 0x63A31E7C, 0x0B4D2E91);
const Steinberg::FUID kVST3ControllerClassId(0x5A554248, 0x66436E74, 0x72A31E7C, 0x0B4D2E92);

} // namespace Quendra
