// Prints one fresh run identifier: the tracepoint tests start it twice at once to see that two
// processes get different ones.
#include <cstdio>

#include "breakpoints/tracepoint.h"

int main() {
    std::printf("%s\n", NewRunId().c_str());
    return 0;
}
