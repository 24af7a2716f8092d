#include "TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    zubtest::useTemporaryHome();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
