#include "app/Run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sched.h>

namespace {

// Every thread of the process runs on the first processor, leaving the others to the Skype client.
void keepToFirstProcessor() {
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    ::sched_setaffinity(0, sizeof first, &first);
}

} // namespace

int main(int argc, char** argv) {
    keepToFirstProcessor();
    try {
        return app::Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnolt: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
