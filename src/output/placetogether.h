// Files made whole in a folder of their own, put in place in another
// together: a state's three fine files, so that an interrupt leaves the old
// three or the new three, never a mix or a file cut short.
#pragma once

#include <string>
#include <vector>

#include "output/outcome.h"

namespace regrid2x {

// Each name of from_dir renamed to the same name in to_dir, with the ending
// signals held: a name that exists there is exchanged with the new file (the
// old one is left in from_dir under the name), a free one taken only while it
// is free.  When a rename is refused, the ones before it are undone, and the
// failure says why; to_dir then holds what it held.
Outcome place_together(int from_dir, int to_dir, const std::vector<std::string>& names);

}  // namespace regrid2x
