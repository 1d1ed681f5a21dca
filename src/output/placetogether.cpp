#include "output/placetogether.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "output/endingsignals.h"

namespace regrid2x {
namespace {

// How a name was put in place, for its undoing.
enum class Placed { Exchanged, Taken };

bool undo(int from_dir, int to_dir, const std::string& name, Placed how) {
  return how == Placed::Exchanged ? ::renameat2(from_dir, name.c_str(), to_dir, name.c_str(), RENAME_EXCHANGE) == 0
                                  : ::renameat2(to_dir, name.c_str(), from_dir, name.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

Outcome place_together(int from_dir, int to_dir, const std::vector<std::string>& names) {
  const EndingSignalsHeld held;
  std::vector<Placed> placed;
  for (const std::string& name : names) {
    // Exchanged where the name exists, taken where it is free; a name made
    // or removed between the two tries gets the other.
    Placed how = Placed::Exchanged;
    int result = ::renameat2(from_dir, name.c_str(), to_dir, name.c_str(), RENAME_EXCHANGE);
    if (result != 0 && errno == ENOENT) {
      how = Placed::Taken;
      result = ::renameat2(from_dir, name.c_str(), to_dir, name.c_str(), RENAME_NOREPLACE);
    }
    if (result == 0) {
      placed.push_back(how);
      continue;
    }
    const int error = errno;
    bool all_back = true;
    for (std::size_t m = placed.size(); m-- > 0;) all_back = undo(from_dir, to_dir, names[m], placed[m]) && all_back;
    std::string why = name + ": " + std::strerror(error);
    if (!all_back) why += "; the files placed before it could not all be put back";
    return Outcome::failed(why);
  }
  return {};
}

}  // namespace regrid2x
