#include "tests/support/test_home.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testing_support::temp_dir home;
    testing_support::useTestHome(home);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
