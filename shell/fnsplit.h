#pragma once
// A typed file specification split into drive, folder, name and extension. No Qt and no platform
// calls, so that it can be fuzzed.

#include <string_view>

#include "shell/TAVROLIN.h"

// Splits filespec into the four fields of parts, each empty when absent, and returns the name part as
// it stands in filespec, before it was cut to fit parts.name (a view into filespec). Blanks before and after the text are not
// part of it. The parts, in the order they are taken from the text:
//   drive  the first two characters when the second one is ":"           "D:"
//   dir    from there up to and including the last "\" or "/"            "\PICS\"
//   name   the rest up to its last ".", cut to 8 characters              "PHOTO"
//   ext    from that last "." to the end, dot included, cut to 4         ".JPG"
// A folder part too long for parts.dir is cut as well (the Add Files dialog reads at most 49
// characters, so there it never is). Letters are taken as they are: callers upper-case first.
std::string_view fnsplit(std::string_view filespec, defform& parts);
