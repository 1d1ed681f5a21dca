/*
 * Turns the command line into the CampaignOptions of a run. The rules handed to parse_command
 * write straight into the options and into three local switches; the checks after it settle the
 * mode and refuse what does not go together, with a usage failure. When parse_command has a text
 * to give, that is returned in place of a run. JobFlags::words goes the other way, from the flags
 * back to the words of a command line.
 */
#include "campaign/options.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include "campaign/statuses.h"

namespace regrid2x::campaign {
namespace {

constexpr const char* help_text =
    "Usage: regrid2x-campaign [--jobs N] [--timeout SECONDS] [--check-only] [--netcdf]\n"
    "                         [--grid NXxNZ] FOLDER...\n"
    "  or:  regrid2x-campaign --rerun [--jobs N] [--timeout SECONDS]\n"
    "  or:  regrid2x-campaign --summary\n"
    "  or:  regrid2x-campaign --list [--check-only] [--netcdf] [--grid NXxNZ] FOLDER...\n"
    "Regrid and check every state in each FOLDER and every folder below it, one\n"
    "regrid2x-job a state under GNU parallel, and sum the answers up.\n"
    "\n"
    "The states are those that regrid2x-job takes in each folder; a symbolic link\n"
    "to a folder below a FOLDER is not followed.  The folder the campaign is run\n"
    "from keeps its list (campaign.list, its identity in campaign.id), GNU\n"
    "parallel's job log (campaign.log), what the jobs said (campaign.out) and the\n"
    "summary (campaign.json), and a summary line is printed; one campaign at a\n"
    "time runs there (campaign.lock).  On a terminal one line tells the states\n"
    "done, those failed so far and the time left.\n"
    "\n"
    "  --jobs N           run N jobs at once (default: one a CPU)\n"
    "  --timeout SECONDS  end a job that takes longer (default 600; 0: no bound)\n"
    "  --check-only       check the fine states made earlier, without regridding\n"
    "  --netcdf           also write each state's NetCDF copy, NNN.nc\n"
    "  --grid NXxNZ       the grid of every state (by default each state's own, as\n"
    "                     its F file's first record names it)\n"
    "  --rerun            run again the states that failed in campaign.json, with\n"
    "                     its options, and update it; the list stays as it is\n"
    "  --summary          sum the campaign up from its list and the states'\n"
    "                     NNN.check.json alone (after a Slurm job array)\n"
    "  --list             only write the list with the jobs' options, and\n"
    "                     states.txt (one state a line, NNN FOLDER: the Slurm\n"
    "                     script's list), and stop\n"
    "  --help             display this help and exit\n"
    "  --version          output version information and exit\n";

// A whole number from lowest to 1,000,000, or what is wrong with the text.
OptionRule number_option(const char* name, int lowest, int& value) {
  // The rule keeps a reference to value, which must outlive it, and name as a bare pointer. Its
  // function gives an empty string when the text is taken, otherwise what is wrong with it.
  return {
      name, true, [name, lowest, &value](const char* text) {
        const std::string given = text;
        int n = 0;
        const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), n);
        // "12x" is refused because the reading stops before its end. 0 is refused for --jobs,
        // whose lowest is 1, but taken for --timeout. The option keeps its earlier value unless
        // every test passes.
        if (given.empty() || error != std::errc() || end != given.data() + given.size() || n < lowest || n > 1000000) {
          return "invalid value '" + given + "' of --" + name + ": a whole number from " + std::to_string(lowest) +
                 " to 1000000";
        }
        value = n;
        return std::string();
      }};
}

}  // namespace

std::vector<std::string> JobFlags::words() const {
  std::vector<std::string> w;
  if (check_only) w.emplace_back("--check-only");
  if (netcdf) w.emplace_back("--netcdf");
  // One word, as in "--grid=512x128", so the value cannot come apart from its option.
  if (grid) w.push_back("--grid=" + grid->text());
  return w;
}

CampaignCommand parse_campaign_command(int argc, char** argv) {
  CampaignOptions o;
  bool rerun = false, summary = false, list = false;
  // The rules refer to o and the three switches above, so these hold their defaults until
  // parse_command fills them in.
  const CommandRules rules{help_text,
                           statuses,
                           "",
                           {number_option("jobs", 1, o.jobs), number_option("timeout", 0, o.timeout),
                            switch_option("check-only", o.flags.check_only), switch_option("netcdf", o.flags.netcdf),
                            grid_option(o.flags.grid), switch_option("rerun", rerun), switch_option("summary", summary),
                            switch_option("list", list)},
                           0,
                           "",
                           "",
                           1};
  Asked asked = parse_command(rules, argc, argv);
  // Comes before the checks below, so a call that only asks for a text is not refused for want of
  // a FOLDER.
  if (asked.text) return {o, std::move(asked.text)};
  // Each switch counts as 0 or 1, so two given make 2.
  if (rerun + summary + list > 1) throw usage_failure("--rerun, --summary and --list are three ways to run: give one");
  o.mode = rerun ? Mode::Rerun : summary ? Mode::Summary : list ? Mode::List : Mode::Run;
  for (const std::string& folder : asked.operands) {
    if (folder.empty()) throw usage_failure("a folder needs a name: a FOLDER is empty");
  }
  if (o.mode == Mode::Rerun || o.mode == Mode::Summary) {
    if (!asked.operands.empty()) {
      throw usage_failure(std::string(rerun ? "--rerun" : "--summary") +
                          " takes no FOLDER: its states are those of campaign.list");
    }
    // --jobs and --timeout are not tested here, so a rerun may be given its own.
    if (rerun && (o.flags.check_only || o.flags.netcdf || o.flags.grid)) {
      throw usage_failure("--rerun takes --check-only, --netcdf and --grid from campaign.json, as the campaign ran");
    }
  } else if (asked.operands.empty()) {
    throw usage_failure("missing operand: FOLDER names a folder of the states");
  }
  // Moved only now, as the checks above still read the operands; for --rerun and --summary the
  // list is empty.
  o.folders = std::move(asked.operands);
  return {o, std::nullopt};
}

}  // namespace regrid2x::campaign
