/*
 * Reads GNU parallel's job log in two ways over one row parser, row_of: rows_of takes the log's
 * text and files each row under its Seq, while GrowingLog follows the file as it grows and only
 * counts. Both take a line only once its line feed is there.
 */
#include "campaign/joblog.h"

#include <fcntl.h>

#include <charconv>
#include <string_view>
#include <system_error>

#include "base/posix.h"

namespace regrid2x::campaign {
namespace {

// A whole number, all of the text.
bool whole_number(std::string_view text, long& n) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The row of one line, its Seq in seq; false for a line that is no row.
bool row_of(std::string_view line, long& seq, JobRow& row) {
  // Each of the first eight fields must end in a tab, so a row cut short before Command fails. The
  // headings have the tabs but fail as numbers.
  std::string_view fields[8];
  for (std::string_view& field : fields) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    field = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  row.ran = true;
  return whole_number(fields[0], seq) && whole_number(fields[6], row.exit) && whole_number(fields[7], row.signal);
}

}  // namespace

std::string JobRow::reason() const {
  if (!ran) return "no answer";
  if (exit == -1) return "timed out";
  // A shell reports a job ended by signal 9 as 128 + 9 = 137.
  if (signal != 0 || exit > 128) return "killed";
  return "no answer";
}

std::vector<JobRow> rows_of(const std::string& log, std::size_t states) {
  std::vector<JobRow> rows(states);
  for (std::size_t from = 0; from < log.size();) {
    const std::size_t end = log.find('\n', from);
    if (end == std::string::npos) break;  // a row still being written
    long seq = 0;
    JobRow row;
    if (row_of(std::string_view(log).substr(from, end - from), seq, row) && seq >= 1 &&
        static_cast<std::size_t>(seq) <= states) {
      // A later row of the same Seq replaces an earlier one.
      rows[static_cast<std::size_t>(seq) - 1] = row;
    }
    from = end + 1;
  }
  return rows;
}

GrowingLog::~GrowingLog() { (void)close_once(fd_); }

void GrowingLog::update() {
  // The descriptor stays open between calls, so each read goes on where the last one stopped.
  if (fd_ < 0) fd_ = open_retrying(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;  // parallel has not made it yet
  char buffer[65536];
  for (ssize_t n; (n = read_retrying(fd_, buffer, sizeof buffer)) > 0;)
    partial_.append(buffer, static_cast<std::size_t>(n));
  std::size_t from = 0;
  for (std::size_t end; (end = partial_.find('\n', from)) != std::string::npos; from = end + 1) {
    long seq = 0;
    JobRow row;
    if (!row_of(std::string_view(partial_).substr(from, end - from), seq, row)) continue;
    ++ended_;
    if (!row.answered()) ++failed_;
  }
  // What follows the last line feed waits for the next call: a row read half now is joined to its
  // other half then, and counted once.
  partial_.erase(0, from);
}

}  // namespace regrid2x::campaign
