#include "rung/statetext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <string>
#include <system_error>

#include "base/fpmode.h"
#include "io/files/iobuffer.h"
#include "io/files/streams.h"

namespace regrid2x {
namespace {

// Lines gathered into blocks of this size before each write.
constexpr std::size_t block = std::size_t{1} << 20;

// The shortest text that reads back as v, after a blank.
void append_value(std::string& text, double v) {
  text += ' ';
  if (std::isnan(v)) {
    text += std::signbit(v) ? "-NaN" : "NaN";
  } else if (std::isinf(v)) {
    text += v < 0 ? "-Inf" : "Inf";
  } else {
    char digits[32];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
  }
}

// The fine text's passes, handed to an output a block at a time.
class OutputSink final : public TextSink {
 public:
  explicit OutputSink(OutputFile& out) : out_(out), buffer_(io_buffer(block)) {
    if (!buffer_) result_ = Outcome::failed(std::strerror(ENOMEM));
  }
  char* room(std::size_t n) override {
    if (used_ + n > block) flush();
    return buffer_.get() + used_;
  }
  void advance(std::size_t n) override { used_ += n; }
  Outcome finish() {
    flush();
    return result_;
  }
  bool failed() const { return !result_.done(); }

 private:
  void flush() {
    if (used_ > 0 && result_.done()) result_ = out_.write(buffer_.get(), used_);
    used_ = 0;
  }
  OutputFile& out_;
  IoBuffer buffer_;
  std::size_t used_ = 0;
  Outcome result_;
};

}  // namespace

void append_coarse_value_text(std::string& text, double v) {
  std::string value;
  append_value(value, v);
  text.append(value, 1);  // without the blank before it
}

namespace {

// The lines of layout's points, i outer and k inner, each value the
// shortest text that reads back as it, with extra's value last on each line
// when given: restart's text of a coarse file, or the exact text of a fine
// one; block by block to take, while it says to go on.
void shortest_lines(const FineLayout& layout, const FieldArray* extra, const TextBlocks& take) {
  std::string text;
  text.reserve(block + 256);
  for (int i = layout.i_first; i <= layout.i_last; ++i) {
    for (int k = layout.k_first; k <= layout.k_last; ++k) {
      append_value(text, (*layout.x)(i));
      append_value(text, (*layout.z)(k));
      for (int m = 0; m < layout.nfields; ++m) append_value(text, (*layout.fields[static_cast<std::size_t>(m)])(i, k));
      if (extra != nullptr) append_value(text, (*extra)(i, k));
      text += '\n';
      if (text.size() >= block) {
        if (!take(text)) return;
        text.clear();
      }
    }
  }
  (void)take(text);
}

Outcome write_shortest_lines(OutputFile& out, const FineLayout& layout, const FieldArray* extra) {
  Outcome written;
  shortest_lines(layout, extra, [&](std::string_view text) {
    written = out.write(text.data(), text.size());
    return written.done();
  });
  return written;
}

// The lines of a coarse file of a, as restart writes them.
FineLayout coarse_lines(const StateFile& file, const Fields& a) {
  const HeldPoints p = file.points(cells_of(coarse_field(a, file.fields[0]), file.staggering));
  FineLayout lines{&x_coordinates(a, file.staggering, false),
                   &z_coordinates(a, file.staggering, false),
                   {},
                   file.nfields,
                   p.i_first(),
                   p.i_last(),
                   p.k_first(),
                   p.k_last()};
  for (int m = 0; m < file.nfields; ++m) {
    lines.fields[static_cast<std::size_t>(m)] = &coarse_field(a, file.fields[static_cast<std::size_t>(m)]);
  }
  return lines;
}

}  // namespace

Outcome write_coarse_text(OutputFile& out, const StateFile& file, const Fields& a, const FieldArray& w_extra) {
  return write_shortest_lines(out, coarse_lines(file, a), file.coarse_extra_values > 0 ? &w_extra : nullptr);
}

void coarse_text_blocks(const StateFile& file, const Fields& a, const FieldArray& w_extra, const TextBlocks& take) {
  shortest_lines(coarse_lines(file, a), file.coarse_extra_values > 0 ? &w_extra : nullptr, take);
}

Outcome write_exact_fine_text(OutputFile& out, const FineLayout& layout) {
  return write_shortest_lines(out, layout, nullptr);
}

namespace {

// A part of a fine file's text rendered whole into memory.
class TextInMemory final : public TextSink {
 public:
  std::string text;

 private:
  char* room(std::size_t n) override {
    text.resize(used_ + n);
    return text.data() + used_;
  }
  void advance(std::size_t n) override {
    used_ += n;
    text.resize(used_);
  }
  std::size_t used_ = 0;
};

}  // namespace

std::string fine_text(const FineLayout& part) {
  const FlushToZero mode;
  TextInMemory rendered;
  rendered.text.reserve(part.lines() * part.line_length() + TextSink::block);
  render_fine(part, rendered);
  return std::move(rendered.text);
}

namespace {

// About this many bytes of text a part: a few passes of the renderer, and
// few parts in memory at once.
constexpr std::size_t part_bytes = std::size_t{4} << 20;

}  // namespace

Outcome write_fine_text(OutputFile& out, const FineLayout& layout, int threads) {
  if (threads <= 1) {
    OutputSink sink(out);
    if (sink.failed()) return sink.finish();
    render_fine(layout, sink);
    return sink.finish();
  }
  // Parts of whole columns rendered on threads, at most twice as many at
  // once as there are threads, written in order as each ends: the bytes of
  // one rendering, since each column's lines are its own.
  const std::size_t column = static_cast<std::size_t>(layout.k_last - layout.k_first + 1) * layout.line_length();
  const int per_part = static_cast<int>(std::max<std::size_t>(1, part_bytes / column));
  std::deque<std::future<std::string>> rendering;
  int next = layout.i_first;
  const auto start_more = [&] {
    while (next <= layout.i_last && rendering.size() < 2 * static_cast<std::size_t>(threads)) {
      FineLayout part = layout;
      part.i_first = next;
      part.i_last = std::min(layout.i_last, next + per_part - 1);
      next = part.i_last + 1;
      try {
        rendering.push_back(std::async(std::launch::async, fine_text, part));
      } catch (const std::system_error&) {
        std::promise<std::string> now;  // no thread to be had: rendered here
        now.set_value(fine_text(part));
        rendering.push_back(now.get_future());
      }
    }
  };
  start_more();
  while (!rendering.empty()) {
    const std::string text = rendering.front().get();
    rendering.pop_front();
    start_more();
    if (Outcome w = out.write(text.data(), text.size()); !w.done()) return w;
  }
  return Outcome();
}

}  // namespace regrid2x
