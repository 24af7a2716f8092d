#include <gmock/gmock.h>
#include <gtest/gtest.h>

// HOME and the XDG folders already point at a temporary folder (EarlyTempHome.cpp).
int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
