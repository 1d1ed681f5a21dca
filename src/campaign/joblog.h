// GNU parallel's job log: a row a job that ended, tab-separated (Seq, Host,
// Starttime, JobRuntime, Send, Receive, Exitval, Signal, Command), after a
// row of headings.  A job's Seq is its state's place in the list the run
// read; parallel writes a line feed in a command as a NUL, so every row is
// one line.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace regrid2x::campaign {

// How a job ended, by its row.
struct JobRow {
  bool ran = false;  // a row was there
  long exit = 0;     // Exitval: -1 for a job ended by --timeout
  long signal = 0;   // the signal that ended it, or 0
  // Why a job that left no answer left none, in campaign.json's words:
  // "timed out", "killed" (by a signal, or a status above 128 as a shell
  // reports one), or "no answer".
  std::string reason() const;
  // Whether it ended as a job ends for a state identical or different.
  bool answered() const { return ran && signal == 0 && (exit == 0 || exit == 1); }
};

// The rows of a log, by Seq from 1 to states; a state without a row has
// none.  A line that is no row (the headings, one cut short) is passed over.
std::vector<JobRow> rows_of(const std::string& log, std::size_t states);

// A log read as it grows, for the progress line: the jobs ended so far,
// and those of them that did not end as a state identical or different.
class GrowingLog {
 public:
  explicit GrowingLog(std::string path) : path_(std::move(path)) {}
  ~GrowingLog();
  GrowingLog(const GrowingLog&) = delete;
  GrowingLog& operator=(const GrowingLog&) = delete;
  // Reads what was added since the last call; whole lines only.
  void update();
  std::size_t ended() const { return ended_; }
  std::size_t failed() const { return failed_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::string partial_;  // a line not yet ended
  std::size_t ended_ = 0, failed_ = 0;
};

}  // namespace regrid2x::campaign
