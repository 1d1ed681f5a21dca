// regrid2x-makestate: writes a realistic coarse state of the slab flow, the F, U and
// W files for the identifier digits given on the command line, in the
// current directory.
//
// The state is a pair of convection rolls in the 4 x 1 slab: temperature
// falling from 1 at the lower wall to 0 at the upper one, U and W derived
// from the stream function psi = A sin(pi x / 2) sin(pi z), and smooth
// ALPHA, PRESS and MU.  Each digits' rolls lie shifted along the periodic x
// by their own amount, (N1 N2 N3 - 123) x 4 / 1000 (123 is the sample, not
// shifted), so that the states of a series differ.  Each record is one
// line, every value with 17 significant digits as the simulation writes
// them: plain decimals for 0.1 <= |v| < 1e17, otherwise an exponent of
// three digits, each value in a blank-padded field.  The output depends on
// nothing but the digits.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "stateid.h"
namespace {

constexpr int cells_x = 512;
constexpr int cells_z = 128;
constexpr double h = 1.0 / 128;
constexpr double pi = std::numbers::pi;

// One value as the simulation's list-directed writer puts it.
void put(std::FILE* out, double v) {
  char text[64];
  const double a = std::fabs(v);
  if (v == 0.0 || (a >= 0.1 && a < 1e17)) {
    const int before = a < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(a))) + 1;
    std::snprintf(text, sizeof text, "%.*f", 17 - before, v);
    std::fprintf(out, "%26s     ", text);
  } else {
    std::snprintf(text, sizeof text, "%.16E", v);
    std::string s = text;
    const auto e = s.find('E');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::snprintf(text, sizeof text, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s = s.substr(0, e + 1) + text;
    std::fprintf(out, "%31s", s.c_str());
  }
}

void line(std::FILE* out, std::initializer_list<double> values) {
  for (double v : values) put(out, v);
  std::fputc('\n', out);
}

double temp(double x, double z) { return 1.0 - z + 0.15 * std::cos(pi * x / 2) * std::sin(pi * z); }
double alpha(double x, double z) { return 1.0 + 0.1 * temp(x, z) + 0.01 * std::sin(pi * x); }
double press(double x, double z) {
  return 0.5 * (1.0 - z) * (1.0 - z) + 0.02 * std::cos(pi * x) * std::cos(2 * pi * z);
}
double mu(double x, double z) { return std::exp(-2.0 * temp(x, z)) * 1e-3; }
constexpr double A = 20.0;
double psi(double x, double z) { return A * std::sin(pi * x / 2) * std::sin(pi * z); }
double u(double x, double z) { return A * pi * std::sin(pi * x / 2) * std::cos(pi * z); }
double w(double x, double z) { return -A * (pi / 2) * std::cos(pi * x / 2) * std::sin(pi * z); }

constexpr const char* program = "regrid2x-makestate";

// "regrid2x-makestate: f123: REASON", and the end with status 1.
[[noreturn]] void failed(const std::string& name) {
  std::fprintf(stderr, "%s: %s: %s\n", program, name.c_str(), std::strerror(errno));
  std::exit(1);
}

std::FILE* create(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) failed(name);
  return f;
}

void finish(std::FILE* f, const std::string& name) {
  if (std::ferror(f) != 0 || std::fclose(f) != 0) failed(name);
}

constexpr const char* help_text =
    "Usage: regrid2x-makestate N1 N2 N3\n"
    "Write a sample coarse state of the slab flow, the files fN1N2N3, uN1N2N3 and\n"
    "wN1N2N3 (each digit 0..9; 0 is a blank in the names, as in regrid2x), in the\n"
    "current folder: a pair of convection rolls, shifted along x by each digits'\n"
    "own amount, so that the states of a series differ.\n"
    "\n"
    "  --help     display this help and exit\n"
    "  --version  output version information and exit\n"
    "\n"
    "Exit status: 0 written; 1 a file could not be written; 2 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    const bool help = argv[1][2] == 'h';
    const int written =
        help ? std::fputs(help_text, stdout) : std::printf("%s (regrid2x) %s\n", program, REGRID2X_VERSION);
    return written < 0 || std::fflush(stdout) != 0 ? 1 : 0;
  }
  const std::string id = state_id(argc, argv, program);
  const int number = std::atoi(argv[1]) * 100 + std::atoi(argv[2]) * 10 + std::atoi(argv[3]);
  const double shift = (number - 123) * 4.0 / 1000;

  const std::string fname = "f" + id, uname = "u" + id, wname = "w" + id;
  std::FILE* f = create(fname);
  for (int i = 2; i <= cells_x + 1; ++i) {
    const double x = (i - 1) * h - h / 2;
    for (int k = 2; k <= cells_z + 1; ++k) {
      const double z = (k - 1) * h - h / 2;
      const double xs = x - shift;
      line(f, {x, z, temp(xs, z), alpha(xs, z), press(xs, z), mu(xs, z)});
    }
  }
  finish(f, fname);

  std::FILE* fu = create(uname);
  for (int i = 1; i <= cells_x + 1; ++i) {
    const double x = (i - 1) * h;
    for (int k = 2; k <= cells_z + 1; ++k) {
      const double z = (k - 1) * h - h / 2;
      line(fu, {x, z, u(x - shift, z)});
    }
  }
  finish(fu, uname);

  std::FILE* fw = create(wname);
  for (int i = 2; i <= cells_x + 1; ++i) {
    const double x = (i - 1) * h - h / 2;
    for (int k = 1; k <= cells_z + 1; ++k) {
      const double z = (k - 1) * h;
      line(fw, {x, z, w(x - shift, z), psi(x - shift, z)});
    }
  }
  finish(fw, wname);
  return 0;
}
