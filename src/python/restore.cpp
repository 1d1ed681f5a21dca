#include "python/restore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/fpmode.h"
#include "digest/fingerprint.h"
#include "driver/steps.h"
#include "fields/fields.h"
#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "io/files/memorysource.h"
#include "io/reader/freeform.h"
#include "io/reader/readfile.h"
#include "io/reader/records.h"
#include "io/text/finetext.h"
#include "netcdf/schema.h"
#include "python/scopes.h"
#include "python/workers.h"
#include "restart/staterules.h"
#include "rung/coarsen.h"
#include "rung/gridrule.h"
#include "rung/statetext.h"
#include "rung/writestate.h"

namespace regrid2x::python {
namespace {

// What the messages of regrid2x's reader call the text of a Dataset's value.
constexpr const char* dataset_name = "the Dataset";

// Whether regrid2x might read restart's text of v as another value: a
// normal number's shortest text reads back as itself; a value below or near
// the bottom of the normal range is read under flush to zero, and a NaN's
// text has no payload.
bool read_otherwise(double v) { return !std::isfinite(v) || (v != 0 && std::fabs(v) < 0x1p-960); }

// v as regrid2x's reader reads the text that restart writes for it.
double as_read_from_text(double v) {
  std::string text;
  append_coarse_value_text(text, v);
  text += '\n';
  MemorySource source(text);
  FreeFormReader in(source, coarse_unit, dataset_name);
  double read = 0;
  in.readrecord(std::span<double>(&read, 1));
  return read;
}

// The coarse fields as regrid2x reads them from restart's files of them.
void as_regrid2x_reads(Fields& a) {
  for (const StateField f : state_fields) {
    const HeldPoints p = file_of(f).coarse_points();
    FieldArray& values = coarse_field(a, f);
    for (int k = p.k_first(); k <= p.k_last(); ++k) {
      for (int i = p.i_first(); i <= p.i_last(); ++i) {
        if (read_otherwise(values(i, k))) values(i, k) = as_read_from_text(values(i, k));
      }
    }
  }
}

// The columns of fine file n read back apart: a part of the file.
struct FilePart {
  std::size_t n;
  ColumnRange columns;
};

// The fine files' columns in parts of about the same number of lines, a
// thread each: the F file's lines are about twice as long as the others'.
std::vector<FilePart> fine_file_parts() {
  std::vector<FilePart> parts;
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    const HeldPoints p = state_files[n].fine_points();
    const int count = state_files[n].nfields > 1 ? 4 : 2;
    const int columns = p.i_last() - p.i_first() + 1;
    for (int c = 0; c < count; ++c) {
      parts.push_back({n, {p.i_first() + columns * c / count, p.i_first() + columns * (c + 1) / count - 1}});
    }
  }
  return parts;
}

// The part's lines of the regridded a as regrid2x's writer renders them.
std::string part_text(const Fields& a, const FilePart& part) {
  FineLayout layout = fine_layouts(a.X2, a.Z2, a.X_U2, a.Z_W2, a.TEMP2, a.ALPHA2, a.PRESS2, a.MU2, a.U2, a.W2)[part.n];
  layout.i_first = part.columns.first;
  layout.i_last = part.columns.last;
  return fine_text(layout);
}

// The part's text read back by regrid2x's own reader, into arrays (in the
// order of StateField).
void read_back(const std::string& text, const FilePart& part, const StateArrays& arrays) {
  const FlushToZero mode;
  MemorySource source(text);
  FreeFormReader in(source, fine_unit, "the fine text");
  in.take_fine_writers_largest_text();
  read_state_file(
      in, state_files[part.n], false, [&](StateField f) -> FieldArray& { return *arrays[static_cast<std::size_t>(f)]; },
      nullptr, part.columns);
}

}  // namespace

std::unique_ptr<DatasetState> read_dataset_state(const restart::StateVariables& variables, bool fine,
                                                 const std::optional<double>& w_extra, bool any_grid) {
  auto s = std::make_unique<DatasetState>();
  s->fine = fine;
  if (!any_grid) allocfields(s->a);
  const ProgramNamed restart("regrid2x-restart");
  // The package regrids a Dataset of regrid2x's own grid of its names;
  // restart's own rule takes the grid from the dimensions.
  std::optional<GridCells> own;
  if (!any_grid) own = GridCells::regrid2x_of(fine);
  restart::read_state(variables, fine, w_extra, std::nullopt, s->a, s->w_extra, own);
  return s;
}

std::array<FileValues, 3> regrid_state_read(DatasetState& s) {
  Fields& a = s.a;
  // The regrid too on a worker, so that the callers' threads never crowd
  // the workers' cores.
  std::exception_ptr regrid_failed;
  run_on_workers({[&] {
    try {
      const FlushToZero mode;
      as_regrid2x_reads(a);
      regrid_state(a);
    } catch (...) {
      regrid_failed = std::current_exception();
    }
  }});
  if (regrid_failed) std::rethrow_exception(regrid_failed);
  // The values read back, at the extents of a's fine fields.
  std::array<FieldArray, state_fields.size()> read;
  StateArrays into{};
  for (const StateField f : state_fields) {
    const FieldArray& fine = fine_field(a, f);
    read[static_cast<std::size_t>(f)] = FieldArray(fine.ni(), fine.nk());
    into[static_cast<std::size_t>(f)] = &read[static_cast<std::size_t>(f)];
  }
  // Every part of the texts rendered and read back by a worker; each
  // file's parts, in order, hashed by another as they are rendered (the
  // hashes after the parts in the queue, as they wait for them).
  const std::vector<FilePart> parts = fine_file_parts();
  std::vector<std::string> texts(parts.size());
  std::vector<std::promise<void>> rendered(parts.size());
  std::array<FileValues, 3> fine;
  std::vector<std::exception_ptr> failed(parts.size() + fine.size());
  std::vector<std::function<void()>> tasks;
  for (std::size_t t = 0; t < parts.size(); ++t) {
    tasks.emplace_back([&, t] {
      bool told = false;
      try {
        texts[t] = part_text(a, parts[t]);
        rendered[t].set_value();
        told = true;
        read_back(texts[t], parts[t], into);
      } catch (...) {
        failed[t] = std::current_exception();
        if (!told) rendered[t].set_value();
      }
    });
  }
  for (std::size_t n = 0; n < fine.size(); ++n) {
    tasks.emplace_back([&, n] {
      try {
        Fingerprint print;
        for (std::size_t t = 0; t < parts.size(); ++t) {
          if (parts[t].n != n) continue;
          rendered[t].get_future().wait();
          print.take(texts[t].data(), texts[t].size());
        }
        fine[n].sha256 = print.hex();
      } catch (...) {
        failed[parts.size() + n] = std::current_exception();
      }
    });
  }
  run_on_workers(std::move(tasks));
  for (const std::exception_ptr& f : failed) {
    if (f) std::rethrow_exception(f);
  }
  for (std::size_t n = 0; n < fine.size(); ++n) {
    const StateFile& file = state_files[n];
    const std::vector<std::string> names = variables_of_file(n, true);
    for (int m = 0; m < file.nfields; ++m) {
      const StateField f = file.fields[static_cast<std::size_t>(m)];
      fine[n].variables.push_back(
          held_values(names[static_cast<std::size_t>(m)], read[static_cast<std::size_t>(f)], file.fine_points()));
    }
  }
  return fine;
}

void refuse_state_paths(const std::array<std::string, 3>& paths, bool force) {
  const ProgramNamed restart("regrid2x-restart");
  refuse_one_file_for_two_names(paths);
  refuse_existing_files(paths, force);
}

void write_state_read(const DatasetState& s, const std::array<std::string, 3>& paths, bool force) {
  const ProgramNamed restart("regrid2x-restart");
  write_state(paths, s.fine, force, s.a, s.w_extra);
}

CoarsenedState coarsen_state_read(const DatasetState& s, double w_extra) {
  const FieldArray& temp = s.fine ? fine_field(s.a, StateField::TEMP) : coarse_field(s.a, StateField::TEMP);
  const GridCells grid = cells_of(temp, Staggering::Centre);
  if (const std::string why = why_not_coarsened(grid); !why.empty()) throw usage_failure(why);
  CoarsenedState c;
  c.grid = grid.halved();
  Fields coarse;
  allocfields(coarse, c.grid, false);
  makegrids(coarse.X, coarse.Z, coarse.X_U, coarse.Z_W, coarse.X2, coarse.Z2, coarse.X_U2, coarse.Z_W2);
  {
    const FlushToZero mode;
    for (const StateField f : state_fields) {
      const FieldArray& from = s.fine ? fine_field(s.a, f) : coarse_field(s.a, f);
      coarsen_field(from, file_of(f).staggering, coarse_field(coarse, f));
    }
  }
  FieldArray after_w = field_array(c.grid, Staggering::W);
  std::fill(after_w.data(), after_w.data() + after_w.size(), w_extra);
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    const StateFile& file = state_files[n];
    const HeldPoints p = file.points(c.grid);
    const std::vector<std::string> names = variables_of_file(n, false);
    FileValues& got = c.files[n];
    for (int m = 0; m < file.nfields; ++m) {
      got.variables.push_back(held_values(names[static_cast<std::size_t>(m)],
                                          coarse_field(coarse, file.fields[static_cast<std::size_t>(m)]), p));
    }
    if (file.coarse_extra_values > 0) got.variables.push_back(held_values(names.back(), after_w, p));
    Fingerprint print;
    coarse_text_blocks(file, coarse, after_w, [&](std::string_view text) {
      print.take(text.data(), text.size());
      return true;
    });
    got.sha256 = print.hex();
  }
  return c;
}

}  // namespace regrid2x::python
