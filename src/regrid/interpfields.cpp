#include "regrid/interpfields.h"

#include <algorithm>

#include "regrid/interpgen2d.h"

namespace regrid2x {

// No fine field is an input of the interpolation, so each result is written
// straight into its fine field: the same values as through a temporary, and
// the four fields of the cell centres, on the same grids, in one sweep.
std::array<std::function<void()>, 3> interpolations(Fields& a) {
  return {
      [&a] {
        interpgen2d({&a.TEMP2, &a.ALPHA2, &a.PRESS2, &a.MU2}, {&a.TEMP, &a.ALPHA, &a.PRESS, &a.MU}, a.X, a.Z, a.X2,
                    a.Z2);
      },
      [&a] { interpgen2d(a.U2, a.U, a.X_U, a.Z, a.X_U2, a.Z2); },
      [&a] { interpgen2d(a.W2, a.W, a.X, a.Z_W, a.X2, a.Z_W2); },
  };
}

std::vector<std::function<void()>> interpolations(Fields& a, int parts) {
  std::vector<std::function<void()>> tasks;
  // Rows 1..rows cut into n parts of rows as alike as may be.
  const auto cut = [&](int rows, int n, const auto& sweep_rows) {
    n = std::max(1, std::min(n, rows));
    for (int p = 0; p < n; ++p) {
      const TargetRows part{1 + rows * p / n, rows * (p + 1) / n};
      if (part.first <= part.last) tasks.emplace_back([sweep_rows, part] { sweep_rows(part); });
    }
  };
  // Of every six parts, four for the cell-centred fields, one each for U2
  // and W2.
  const int each = std::max(1, parts / 6);
  Fields* const f = &a;
  cut(a.Z2.size(), 4 * each, [f](TargetRows rows) {
    interpgen2d({&f->TEMP2, &f->ALPHA2, &f->PRESS2, &f->MU2}, {&f->TEMP, &f->ALPHA, &f->PRESS, &f->MU}, f->X, f->Z,
                f->X2, f->Z2, rows);
  });
  cut(a.Z2.size(), each, [f](TargetRows rows) { interpgen2d(f->U2, f->U, f->X_U, f->Z, f->X_U2, f->Z2, rows); });
  cut(a.Z_W2.size(), each, [f](TargetRows rows) { interpgen2d(f->W2, f->W, f->X, f->Z_W, f->X2, f->Z_W2, rows); });
  return tasks;
}

void interpfields(Fields& a) {
  for (const std::function<void()>& sweep : interpolations(a)) sweep();
}

}  // namespace regrid2x
