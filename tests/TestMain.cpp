/*
 * Registers the window classes before GoogleTest runs the tests needing them.
 */
#include <gtest/gtest.h>

#include "Fixture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    RegisterTestClasses();
    return RUN_ALL_TESTS();
}
