#include "TempHome.h"

namespace {

// Libraries of the plug-ins read the per-user settings while the program starts (static
// initialisation), so the temporary home must exist before any of that runs.
__attribute__((constructor(101))) void useTemporaryHomeFirst()
{
    zubtest::useTemporaryHome();
}

} // namespace
