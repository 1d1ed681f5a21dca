// Reads the coarse state f123, u123, w123 of the current folder and writes
// the six fine fields as raw doubles to the file named on the command line:
// the bits that the fine files are written from.
#include <cstdio>

#include "base/fpmode.h"
#include "driver/steps.h"
#include "fields/fields.h"

int main(int argc, char** argv) {
  using namespace regrid2x;
  if (argc != 2) return 2;
  set_flush_to_zero();
  Fields a;
  allocfields(a);
  read_coarse_state(name_state(1, 2, 3, ""), a);
  regrid_state(a);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  for (const FieldArray* f : {&a.TEMP2, &a.ALPHA2, &a.PRESS2, &a.MU2, &a.U2, &a.W2}) {
    if (std::fwrite(f->data(), sizeof(double), f->size(), out) != f->size()) return 1;
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
