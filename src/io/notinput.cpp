/*
 * Looks up each fine name's device and inode and compares them with those of the three coarse
 * names, ending the run at the first match, so that a later clash goes unreported.
 */
#include "io/notinput.h"

#include <sys/stat.h>

#include "base/fail.h"

namespace regrid2x {

const NameField* same_file_among(const std::string& path, std::initializer_list<const NameField*> names) {
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return nullptr;  // missing: it will be created
  for (const NameField* n : names) {
    struct stat st;
    // Both numbers are needed, as an inode number is unique only within its device. A name that
    // stat fails on matches nothing, and the search goes on.
    if (::stat(n->filename().c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
      return n;
    }
  }
  return nullptr;
}

void refuse_inputs_as_outputs(const NameField& INIT_F, const NameField& INIT_U,
                              const NameField& INIT_W, const NameField& DNAME,
                              const NameField& UNAME, const NameField& WNAME) {
  for (const NameField* f : {&DNAME, &UNAME, &WNAME}) {
    const std::string fine = f->filename();
    if (const NameField* coarse = same_file_among(fine, {&INIT_F, &INIT_U, &INIT_W})) {
      fail(Error::OpenFailure, fine_unit, describe_file(fine),
           "it is the coarse file " + describe_file(coarse->filename()) +
               " under another name; no fine file was written");
    }
  }
}

}  // namespace regrid2x
