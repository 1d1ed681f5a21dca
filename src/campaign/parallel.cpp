#include "campaign/parallel.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/posix.h"
#include "campaign/files.h"
#include "campaign/handedback.h"
#include "campaign/joblog.h"
#include "campaign/keptfiles.h"
#include "campaign/statuses.h"
#include "command/process.h"
#include "report/failure.h"
#include "report/reporter.h"

namespace regrid2x::campaign {
namespace {

// GNU parallel's command line: the list's four fields a state are the job's
// operands, quoted whole (-q), after a -- so that a folder named like an
// option is a folder.
std::vector<std::string> parallel_arguments(const JobsAsked& a) {
  std::vector<std::string> args = {"parallel", "--will-cite", "-0", "-N", "4", "--joblog", a.log};
  if (a.jobs > 0) args.insert(args.end(), {"--jobs", std::to_string(a.jobs)});
  if (a.timeout > 0) args.insert(args.end(), {"--timeout", std::to_string(a.timeout)});
  args.insert(args.end(), {"-q", a.job});
  args.insert(args.end(), a.flags.begin(), a.flags.end());
  args.insert(args.end(), {"--list-id", a.list_id, "--hand-back", HandedBack::job_argument()});
  args.insert(args.end(), {"--", "{1}", "{2}", "{3}", "{4}"});
  return args;
}

// The parallel being run, for the handlers that hand a signal on.
volatile sig_atomic_t running = 0;

extern "C" void hand_on(int sig) {
  if (running > 0) ::kill(static_cast<pid_t>(running), sig);
}

// The campaign's own handling of the signals while parallel runs, and the
// handlers before it put back after.  A signal the campaign was started
// to ignore (an interrupt, for a command run in the background) stays
// ignored, as parallel inherits it.
class SignalsHandedOn {
 public:
  SignalsHandedOn() {
    for (std::size_t n = 0; n < std::size(signals_); ++n) {
      handled_[n] = ::sigaction(signals_[n], nullptr, &before_[n]) == 0 && before_[n].sa_handler != SIG_IGN;
      if (!handled_[n]) continue;
      struct sigaction handler {};
      handler.sa_handler = hand_on;
      sigemptyset(&handler.sa_mask);
      ::sigaction(signals_[n], &handler, nullptr);
    }
  }
  ~SignalsHandedOn() {
    for (std::size_t n = 0; n < std::size(signals_); ++n) {
      if (handled_[n]) ::sigaction(signals_[n], &before_[n], nullptr);
    }
  }
  SignalsHandedOn(const SignalsHandedOn&) = delete;
  SignalsHandedOn& operator=(const SignalsHandedOn&) = delete;

 private:
  static constexpr int signals_[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction before_[std::size(signals_)];
  bool handled_[std::size(signals_)] = {};
};

// "2 min 5 s", "1 h 3 min", "40 s".
std::string duration(long seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

// The progress line, from the start of the line, the rest of it cleared.
void show_progress(const GrowingLog& log, std::size_t states, std::chrono::steady_clock::duration elapsed) {
  std::string line = "\rregrid2x-campaign: " + std::to_string(log.ended()) + " of " + std::to_string(states) +
                     " states done, " + std::to_string(log.failed()) + " failed";
  if (log.ended() > 0 && log.ended() < states) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double left = seconds / static_cast<double>(log.ended()) * static_cast<double>(states - log.ended());
    line += ", about " + duration(std::lround(left)) + " left";
  }
  line += "\033[K";
  (void)write_whole(Reporter::stream(), line.data(), line.size());
}

}  // namespace

bool is_gnu_parallel(const std::string& path) {
  const Ran version = run_in_folder(path, {"parallel", "--version"}, ".", "", Kept::Output);
  return version.started && version.status == 0 && version.kept.rfind("GNU parallel", 0) == 0;
}

int run_jobs(const JobsAsked& asked) {
  guard_kept(asked.log.c_str());
  guard_kept(said_file);
  (void)::unlink(asked.log.c_str());  // the progress reads this run's rows alone
  const SignalsHandedOn handed_on;
  int error = 0;
  const pid_t child =
      start_with_files(asked.parallel, parallel_arguments(asked), asked.list, said_file, error, asked.rerun);
  if (child < 0) {
    throw failure(written_status, "cannot start GNU parallel (" + asked.parallel + ") with its list " + asked.list +
                                      " and " + said_file + ": " + std::strerror(error));
  }
  running = child;
  int status = 0;
  if (::isatty(Reporter::stream()) == 1) {
    const auto start = std::chrono::steady_clock::now();
    GrowingLog log(asked.log);
    for (;;) {
      if (waitpid_if_ended(child, &status) != 0) break;
      log.update();
      show_progress(log, asked.states, std::chrono::steady_clock::now() - start);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    (void)write_whole(Reporter::stream(), "\r\033[K", 4);
  } else {
    (void)waitpid_retrying(child, &status);
  }
  running = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace regrid2x::campaign
