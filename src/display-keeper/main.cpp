// The display keeper outlives the app that started it, to undo what the app did to the X desktop once the app has
// gone, however it went: its added displays go and their windows come back, as at a quit.
//
//   lumivar-display-keeper TOKEN      standard input: a pipe whose other end only the app holds

#include "Platform/x11/displays/DisplayKeeper.h"

#include <sysexits.h>

int main(int count, char** words) {
    return count == 2 ? lumivar::platform::DisplayKeeper::keep(words[1]) : EX_USAGE;
}
