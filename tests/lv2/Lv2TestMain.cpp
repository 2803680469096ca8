/*
 * Runs the GoogleTest tests while one OwnHome object stays alive.
 */
#include "support/OwnHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing_support::OwnHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
