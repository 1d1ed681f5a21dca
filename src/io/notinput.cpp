#include "io/notinput.h"

#include <sys/stat.h>

#include <string>

#include "base/fail.h"

namespace regrid2x {
namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void refuse_inputs_as_outputs(const NameField& INIT_F, const NameField& INIT_U,
                              const NameField& INIT_W, const NameField& DNAME,
                              const NameField& UNAME, const NameField& WNAME) {
  const NameField* const coarse[] = {&INIT_F, &INIT_U, &INIT_W};
  const NameField* const fine[] = {&DNAME, &UNAME, &WNAME};
  struct stat coarse_stat[3];
  bool coarse_known[3];
  for (int c = 0; c < 3; ++c) {
    coarse_known[c] = ::stat(coarse[c]->filename().c_str(), &coarse_stat[c]) == 0;
  }
  for (const NameField* f : fine) {
    struct stat st;
    if (::stat(f->filename().c_str(), &st) != 0) continue;  // missing: it will be created
    for (int c = 0; c < 3; ++c) {
      if (!coarse_known[c] || !same_file(st, coarse_stat[c])) continue;
      const std::string detail = "it is the coarse file " + describe_file(coarse[c]->filename()) +
                                 " under another name; no fine file was written";
      fail(Error::OpenFailure, fine_unit, describe_file(f->filename()), detail);
    }
  }
}

}  // namespace regrid2x
