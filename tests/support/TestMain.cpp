#include "TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Libraries of the plug-ins read the per-user settings while the program starts (static
// initialisation), so the temporary home must exist before any of that runs.
__attribute__((constructor(101))) void useTemporaryHomeFirst()
{
    zubtest::useTemporaryHome();
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
