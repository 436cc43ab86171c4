#pragma once

#include "tests/support/temp_dir.h"

namespace testing_support {

// Points HOME and the XDG folders into the throwaway folder, so no test touches the real user's files.
void useTestHome(const temp_dir& home);

} // namespace testing_support
