#include "Platform/posix/FreeMemory.h"

#include <malloc.h>

namespace lumivar::platform {

void giveBackFreeMemory() {
    // Every arena, and the whole free pages inside them as well as those at their ends.
    malloc_trim(0);
}

} // namespace lumivar::platform
