// spellingstate: writes a coarse state whose records use every spelling of
// the free-form rules, the F, U and W files for the identifier digits given
// on the command line, in the current directory.
//
// The values are those of a smooth state (any will do); what varies is how
// each one is written and how a record is laid out.  Record r spells its
// value j in the way (7 r + 3 j) mod the number of spellings, and takes the
// layout r mod the number of layouts, so that every spelling meets every
// position and every layout, and neighbouring records differ.  Nulls,
// slashes and repeats stand only where the value is never used (x, z, and
// W's fourth), or repeat the value itself, so the state reads as the same
// values whatever the spelling.  The output depends on nothing but the
// digits; a reader that takes every record of it is tested against the
// general rules on all of them at once.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "stateid.h"
namespace {

constexpr int cells_x = 512;
constexpr int cells_z = 128;
constexpr double h = 1.0 / 128;
constexpr double pi = std::numbers::pi;

std::string printed(const char* format, double v) {
  char text[128];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// The mantissa and exponent of %.*E, for the spellings that rewrite the
// exponent.
struct Parts {
  std::string mantissa;  // sign, digits and point
  int exponent;
};
Parts parts(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*E", digits, v);
  const std::string s = text;
  const auto e = s.find('E');
  return {s.substr(0, e), std::atoi(s.c_str() + e + 1)};
}

std::string signed_exponent(int e, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%0*d", e < 0 ? '-' : '+', width, std::abs(e));
  return text;
}

// Every spelling of a number.  Each gives a text that reads as a double
// close to v; all of them but the rounded ones read as v exactly.
const std::vector<std::function<std::string(double)>> spellings = {
    // The simulation's own: 17 digits in a field, a three-digit exponent.
    [](double v) {
      const Parts p = parts(v, 16);
      char text[64];
      std::snprintf(text, sizeof text, "%31s", (p.mantissa + "E" + signed_exponent(p.exponent, 3)).c_str());
      return std::string(text);
    },
    // The simulation's plain form.
    [](double v) { return printed("%26.17f     ", v); },
    // The fine files' own form.
    [](double v) {
      const Parts p = parts(v, 4);
      std::string t = v < 0 ? "" : " ";
      t += p.mantissa;
      if (std::abs(p.exponent) < 100) t += 'E';
      return t + signed_exponent(p.exponent, std::abs(p.exponent) < 100 ? 2 : 3);
    },
    // The shortest text that reads back as v, lower-case exponent.
    [](double v) { return printed("%.17g", v); },
    // D and Q exponents, in either case.
    [](double v) {
      const Parts p = parts(v, 16);
      return p.mantissa + "D" + std::to_string(p.exponent);
    },
    [](double v) {
      const Parts p = parts(v, 12);
      return p.mantissa + "q" + signed_exponent(p.exponent, 1);
    },
    // A sign-only exponent.
    [](double v) {
      const Parts p = parts(v, 16);
      return p.mantissa + signed_exponent(p.exponent, 2);
    },
    // A leading plus and zeros, a point at the end or none at all.
    [](double v) { return v >= 0 ? printed("+000%.17g", v) : printed("%.17g", v); },
    [](double v) { return printed("%.0f.", std::round(v * 1e6)) + "e-6"; },
    [](double v) { return printed("%.0f", std::round(v * 1e3)) + "E-3"; },
    // A point first, and many more digits than a double holds.
    [](double v) {
      const Parts p = parts(v, 40);
      std::string digits = p.mantissa;
      const bool negative = digits[0] == '-';
      if (negative) digits.erase(0, 1);
      digits.erase(1, 1);  // the point
      return std::string(negative ? "-" : "") + "." + digits + "E" + std::to_string(p.exponent + 1);
    },
    // A long run of leading zeros: an entry far longer than a field.
    [](double v) { return printed("%.60f", v); },
};

// How a record's values are joined, given their texts.
const std::vector<std::function<std::string(const std::vector<std::string>&)>> layouts = {
    [](const std::vector<std::string>& t) {
      std::string s;
      for (const std::string& v : t) s += v + " ";
      return s;
    },
    [](const std::vector<std::string>& t) {  // commas, with and without blanks
      std::string s = t[0];
      for (std::size_t j = 1; j < t.size(); ++j) s += (j % 2 ? " , " : ",") + t[j];
      return s;
    },
    [](const std::vector<std::string>& t) {  // tabs, and a carriage return after a blank
      std::string s;
      for (const std::string& v : t) s += "\t" + v;
      return s + " \r";
    },
    [](const std::vector<std::string>& t) {  // over two lines, with a blank line between
      std::string s;
      for (std::size_t j = 0; j < t.size(); ++j) s += t[j] + (j == 1 ? "\n  \n" : " ");
      return s;
    },
    [](const std::vector<std::string>& t) {  // values past the record's end
      std::string s;
      for (const std::string& v : t) s += v + " ";
      return s + "1e999 junk ,, / ";
    },
};

struct Record {
  std::vector<double> values;
  std::vector<bool> used;
};

std::string record_text(const Record& rec, long r) {
  std::vector<std::string> t;
  for (std::size_t j = 0; j < rec.values.size(); ++j) {
    t.push_back(
        spellings[static_cast<std::size_t>(7 * r + 3 * static_cast<long>(j)) % spellings.size()](rec.values[j]));
  }
  std::string line;
  switch (r % 7) {
    case 0:  // the unused x as a null value
      if (!rec.used[0]) t[0] = "";
      line = layouts[1](t);
      if (!rec.used[0]) line = " " + line;  // ", z, ..." : a null first
      break;
    case 1:  // x and z as one repeat entry, when both are unused
      if (!rec.used[0] && !rec.used[1]) {
        t.erase(t.begin(), t.begin() + 2);
        t.insert(t.begin(), "2*" + printed("%.17g", rec.values[0]));
      }
      line = layouts[0](t);
      break;
    case 2:  // unused trailing values cut off by a slash
      while (!t.empty() && !rec.used[t.size() - 1]) t.pop_back();
      line = layouts[0](t) + "/ ignored";
      break;
    case 3:  // two nulls for x and z
      if (!rec.used[0] && !rec.used[1]) {
        t.erase(t.begin(), t.begin() + 2);
        t.insert(t.begin(), "2*");
      }
      line = layouts[0](t);
      break;
    case 4:  // a word for an unused last value
      if (!rec.used.back()) t.back() = r % 2 == 0 ? "nan" : "-Infinity";
      line = layouts[0](t);
      break;
    default:
      line = layouts[static_cast<std::size_t>(r / 7) % layouts.size()](t);
  }
  return line + "\n";
}

double temp(double x, double z) { return 1.0 - z + 0.15 * std::cos(pi * x / 2) * std::sin(pi * z); }
double alpha(double x, double z) { return 1.0 + 0.1 * temp(x, z) + 0.01 * std::sin(pi * x); }
double press(double x, double z) { return 0.5 * (1.0 - z) * (1.0 - z) - 0.02 * std::cos(pi * x); }
double mu(double x, double z) { return std::exp(-2.0 * temp(x, z)) * 1e-3; }
double u(double x, double z) { return 62.8 * std::sin(pi * x / 2) * std::cos(pi * z); }
double w(double x, double z) { return -31.4 * std::cos(pi * x / 2) * std::sin(pi * z); }

void write(const std::string& name, const std::vector<Record>& records) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) {
    std::perror(name.c_str());
    std::exit(1);
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::string line = record_text(records[r], static_cast<long>(r));
    std::fwrite(line.data(), 1, line.size(), f);
  }
  if (std::fclose(f) != 0) {
    std::perror(name.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string id = state_id(argc, argv, "spellingstate");

  std::vector<Record> f, uf, wf;
  for (int i = 2; i <= cells_x + 1; ++i) {
    for (int k = 2; k <= cells_z + 1; ++k) {
      const double x = (i - 1.5) * h, z = (k - 1.5) * h;
      f.push_back({{x, z, temp(x, z), alpha(x, z), press(x, z), mu(x, z)}, {false, false, true, true, true, true}});
    }
  }
  for (int i = 1; i <= cells_x + 1; ++i) {
    for (int k = 2; k <= cells_z + 1; ++k) {
      const double x = (i - 1) * h, z = (k - 1.5) * h;
      uf.push_back({{x, z, u(x, z)}, {false, false, true}});
    }
  }
  for (int i = 2; i <= cells_x + 1; ++i) {
    for (int k = 1; k <= cells_z + 1; ++k) {
      const double x = (i - 1.5) * h, z = (k - 1) * h;
      wf.push_back({{x, z, w(x, z), 0.5 * x}, {false, false, true, false}});
    }
  }
  write("f" + id, f);
  write("u" + id, uf);
  write("w" + id, wf);
  return 0;
}
