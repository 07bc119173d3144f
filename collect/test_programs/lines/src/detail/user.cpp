// Includes its header from the folder above, as many projects do.
#include "../common.h"
#include "../fixture.h"

int UsesCommon(int value) {
    return Common(value) + Common(value + 20);
}
