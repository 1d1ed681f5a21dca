/*
 * Turns the arguments of regrid2x-job into a JobOptions or a text to print, and throws a usage
 * failure for what it refuses. parse_job_command describes the options as rules that write into
 * one local JobOptions, lets parse_command apply them, then checks what depends on several
 * arguments at once. No folder is opened here, so a DIR that does not exist still passes.
 */
#include "job/options.h"

#include <string>
#include <utility>

#include "job/statuses.h"

namespace regrid2x::job {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-job [--check-only] [--netcdf] [--grid NXxNZ] DIR [N1 N2 N3 ...]\n"
    "  or:  regrid2x-job --list DIR...\n"
    "Regrid and check every state in DIR, each answer written whole beside it.\n"
    "\n"
    "The states are those given by their digits or, when none are given, every\n"
    "state whose three coarse files DIR holds, found from their names (f123 is\n"
    "1 2 3, f1 3 is 1 0 3, f12 is 1 2 0, f is 0 0 0).  For each, in name order, it\n"
    "runs regrid2x and regrid2x-check --json from the PATH in DIR and writes\n"
    "DIR/NNN.check.json, NNN the digits (103.check.json): the check's object, or\n"
    "for a failure of regrid2x one with its status and diagnostic; never one left\n"
    "from an earlier run.  It prints one line a state.\n"
    "\n"
    "A state of another grid of the family (16x4 to 4096x1024), which its F file's\n"
    "first record names, is refined with regrid2x-refine instead, and checked on its\n"
    "grid; one of the top, 8192x2048, which has no grid of twice its resolution,\n"
    "fails with status 11.\n"
    "\n"
    "  --check-only     check the fine states in DIR without regridding them\n"
    "  --netcdf         also write each state's NetCDF copy, DIR/NNN.nc\n"
    "  --grid NXxNZ     the grid of every state (by default the one its F file's\n"
    "                   first record names, else 512x128)\n"
    "  --list-id ID     write ID, the identity of a campaign's list, in each answer\n"
    "  --hand-back FILE also write the answer of the one state given into FILE\n"
    "  --list           only list the states that a job would take in each DIR, as\n"
    "                   four fields each ended by a NUL: DIR, N1, N2, N3\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n";

constexpr const char* too_few = "missing operand: DIR names the folder of the states, N1 N2 N3 each state's digits";

// A list's identity: one to 64 hexadecimal digits, as a campaign makes it.
std::string take_list_id(const char* value, std::string& id) {
  const std::string v = value;
  // An empty value needs its own test, since find_first_not_of finds nothing wrong in it, and an
  // empty list_id means further on that none was given. Capitals are refused: 0123abcd passes,
  // 0123ABCD does not. On a refusal id keeps its old value; an empty return means accepted.
  if (v.empty() || v.size() > 64 || v.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return "a list's identity is 1 to 64 hexadecimal digits (0-9, a-f)";
  }
  id = v;
  return {};
}

}  // namespace

JobCommand parse_job_command(int argc, char** argv) {
  // Declared before the rules because their entries refer to its members; it has to stay in place
  // until parse_command has returned.
  JobOptions o;
  const CommandRules rules{
      help_text,
      statuses,
      "any other status is that of the first state that failed, in name order (1 a fine file that differs, "
      "regrid2x's own for a coarse file, 24 a coarse file of a state given by its digits that is missing, 128 + N "
      "for a step killed by signal N); 2, 6, 7 and 127 come before anything is written.",
      {switch_option("check-only", o.check_only),
       switch_option("netcdf", o.netcdf),
       switch_option("list", o.list),
       grid_option(o.grid),
       {"list-id", true, [&](const char* v) { return take_list_id(v, o.list_id); }},
       file_option("hand-back", o.hand_back)},
      1,
      too_few,
      "",
      1};
  Asked asked = parse_command(rules, argc, argv);
  // Returned ahead of the operand checks, so a request for a text is not held to the rules for DIR
  // and the digits.
  if (asked.text) return {o, std::move(asked.text)};
  // Looks at all operands, not just the first, because with --list each of them is a folder.
  for (const std::string& folder : asked.operands) {
    if (folder.empty()) throw usage_failure("the folder needs a name: DIR is empty");
  }
  if (o.list) {
    if (o.check_only || o.netcdf || !o.list_id.empty() || !o.hand_back.empty()) {
      throw usage_failure("--list runs nothing: it takes no --check-only, --netcdf, --list-id or --hand-back");
    }
    // With --list the operands go to folders, and folder and states stay empty; the count in
    // threes below does not apply.
    o.folders = std::move(asked.operands);
    return {o, std::nullopt};
  }
  // The subtraction is unsigned and operands[0] is read next, so at least one operand must be
  // there. For run 0 0 the count is 3 - 1 = 2, which is no multiple of 3 and is refused.
  if (const std::size_t digits = asked.operands.size() - 1; digits % 3 != 0) {
    throw usage_failure("the digits after DIR come in threes, N1 N2 N3 for each state: " + std::to_string(digits) +
                        (digits == 1 ? " was" : " were") + " given");
  }
  o.folder = asked.operands[0];
  // The check above ensures that three operands follow each start. In run 1 2 3 1 2 4, n is 1 and
  // then 4, giving the states 1 2 3 and 1 2 4. Order and repeats are kept as given.
  for (std::size_t n = 1; n < asked.operands.size(); n += 3) o.states.push_back(take_digits(asked.operands.data() + n));
  // Counts the states as given: one state named twice is refused, and so is DIR alone, even if the
  // folder holds a single state.
  if (!o.hand_back.empty() && o.states.size() != 1) {
    throw usage_failure("--hand-back takes the answer of one state: give DIR and its digits N1 N2 N3");
  }
  return {o, std::nullopt};
}

}  // namespace regrid2x::job
