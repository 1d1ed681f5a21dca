/*
 * Puts the verdicts on the fine files into words and yes or no answers for the reports and the
 * exit status. Everything here goes by a verdict's fault, which must be settled first, since it
 * decides which other members are meaningful. The per-file texts feed the one-line verdict, which
 * names just the files that are not identical.
 */
#include "check/result/result.h"

#include "netcdf/schema.h"

namespace regrid2x::check {
namespace {

std::string names_of(std::span<const FileRecord> records) {
  std::string names;
  for (const FileRecord& f : records) names += (names.empty() ? "" : " ") + f.name;
  return names;
}

// A fine file's fault in the verdict line, briefly.
std::string fault_in_brief(const FineVerdict& v) {
  switch (v.fault) {
    case FineFault::Differs:
      // Differs always comes with a difference, so it is dereferenced untested.
      return "differs from line " + std::to_string(v.difference->line);
    case FineFault::Missing:
      return "missing";
    case FineFault::Unreadable:
      return "not readable";
    case FineFault::CutShort:
      return "cut short";
    case FineFault::Longer:
      return "longer";
    case FineFault::NotAFineFile:
      return "not a fine file";
    case FineFault::None:
      break;
  }
  return "";
}

}  // namespace

std::string FileRecord::role() const { return file_role(fine, file->letter); }

const FileRecord& CheckResult::record(const StateFile& file, bool of_fine) const {
  // The index comes from the address, so file must be an element of state_files, not a copy. The
  // fine W file is 3 + 2 = 5.
  const auto n = static_cast<std::size_t>(&file - state_files.data());
  return files[of_fine ? state_files.size() + n : n];
}

// Stricter than read_whole: a file that differs or is longer fails here but passes there.
// run_check takes its exit status from this answer.
bool CheckResult::identical() const {
  for (const FileRecord& f : fine_files()) {
    if (f.verdict.fault != FineFault::None) return false;
  }
  return true;
}

// run_check draws the picture and writes the NetCDF copy only when this holds.
bool CheckResult::read_whole() const {
  for (const FileRecord& f : fine_files()) {
    if (!f.verdict.read_whole()) return false;
  }
  return true;
}

const char* verdict_word(FineFault f) {
  switch (f) {
    case FineFault::None:
      return "identical";
    case FineFault::Differs:
      return "differs";
    case FineFault::Missing:
      return "missing";
    case FineFault::Unreadable:
      return "unreadable";
    case FineFault::CutShort:
      return "cut_short";
    case FineFault::Longer:
      return "longer";
    case FineFault::NotAFineFile:
      return "not_a_fine_file";
  }
  // No enumerator gets here, as each case above returns; the switch has no default, so a compiler
  // can warn of a new one left out.
  return "";
}

std::string verdict_text(const FineVerdict& v) {
  const std::string of_lines = " of the " + std::to_string(v.lines) + " lines a fresh regrid writes";
  // Lines count from 1, so 0 stands for no difference, as with a missing file; the cases that
  // print line have one.
  const std::size_t line = v.difference ? v.difference->line : 0;
  switch (v.fault) {
    case FineFault::None:
      return "identical to a fresh regrid";
    case FineFault::Differs:
      return "differs from line " + std::to_string(line);
    case FineFault::Missing:
      return "missing (never created)";
    case FineFault::Unreadable:
      return "not readable: " + v.reason;
    case FineFault::CutShort:
      if (v.difference->found.empty()) return "cut short: it ends after line " + std::to_string(line - 1) + of_lines;
      return "cut short: it ends inside line " + std::to_string(line) + of_lines;
    case FineFault::Longer:
      return "longer than a fresh regrid: " + std::to_string(v.extra) + " more bytes after line " +
             std::to_string(v.lines);
    case FineFault::NotAFineFile:
      return "not a fine file: " + v.reason + " in line " + std::to_string(line);
  }
  return "";
}

std::string verdict_line(const CheckResult& r) {
  std::string different;
  for (const FileRecord& f : r.fine_files()) {
    // Identical files are skipped, so an empty list afterwards means that all of them are
    // identical.
    if (f.verdict.fault == FineFault::None) continue;
    different += (different.empty() ? "" : ", ") + f.name + " (" + fault_in_brief(f.verdict) + ")";
  }
  if (different.empty()) {
    return "identical: " + names_of(r.fine_files()) + " are exactly what regrid2x makes of " +
           names_of(r.coarse_files());
  }
  return "DIFFERENT: " + different + " not what regrid2x makes of " + names_of(r.coarse_files());
}

}  // namespace regrid2x::check
