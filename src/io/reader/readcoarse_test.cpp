// The coarse readers: which record lands where.
#include "io/reader/readcoarse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/makename.h"
#include "support/runner.h"

namespace {

using namespace regrid2x;
using namespace testing_support;

// Runs readcoarse on the files f123, u123 and w123 of dir.
void read_in(const fs::path& dir, Fields& a) {
  allocfields(a);
  const fs::path here = fs::current_path();
  // The names passed here carry no directory, so the working directory selects the files; it is
  // put back afterwards for later tests.
  fs::current_path(dir);
  readcoarse(makename('f', 1, 2, 3, ""), makename('u', 1, 2, 3, ""), makename('w', 1, 2, 3, ""), a.TEMP, a.ALPHA,
             a.PRESS, a.MU, a.U, a.W);
  fs::current_path(here);
}

// Record r of each file holds values that name it.
void write_numbered(const fs::path& dir) {
  std::ofstream f(dir / "f123"), u(dir / "u123"), w(dir / "w123");
  for (int r = 0; r < 65536; ++r) f << "0 0 " << 100 + r << ' ' << 200 + r << ' ' << 300 + r << ' ' << 400 + r << '\n';
  for (int r = 0; r < 65664; ++r) u << "0, 0, " << 0.5 + r << '\n';
  // The trailing 9 is the value after W, which must be dropped and never land in a field.
  for (int r = 0; r < 66048; ++r) w << "0\t0\t" << -r << "\t9\n";
  // Parsing this would be a syntax error, so the test also shows that reading stops at the record
  // count.
  f << "not read\n";
}

// Record r belongs to i = i_first + r / nk and k = k_first + r % nk, where nk is 128 for F and U
// and 129 for W.
TEST(ReadCoarse, RecordsLandInColumnOrder) {
  Scratch dir;
  write_numbered(dir.path());
  Fields a;
  read_in(dir.path(), a);
  EXPECT_EQ(a.TEMP(2, 2), 100);
  EXPECT_EQ(a.TEMP(2, 129), 227);
  EXPECT_EQ(a.TEMP(3, 2), 228);
  EXPECT_EQ(a.ALPHA(2, 2), 200);
  EXPECT_EQ(a.PRESS(2, 2), 300);
  // The last F record: 511 * 128 + 127 = 65535, plus 400.
  EXPECT_EQ(a.MU(513, 129), 65935);
  EXPECT_EQ(a.U(1, 2), 0.5);
  // U starts at i = 1, so column 2 begins with record 128.
  EXPECT_EQ(a.U(2, 2), 128.5);
  EXPECT_EQ(a.U(513, 129), 65663.5);
  EXPECT_EQ(a.W(2, 1), 0);
  EXPECT_EQ(a.W(2, 129), -128);
  EXPECT_EQ(a.W(3, 1), -129);
  // W starts at k = 1, so its last record is 511 * 129 + 128 = 66047.
  EXPECT_EQ(a.W(513, 129), -66047);
  // Only interiors are written.
  EXPECT_EQ(a.TEMP(1, 2), 0.0);
  EXPECT_EQ(a.TEMP(2, 1), 0.0);
  EXPECT_EQ(a.TEMP(2, 130), 0.0);
  EXPECT_EQ(a.U(1, 1), 0.0);
  EXPECT_EQ(a.W(1, 1), 0.0);
  EXPECT_EQ(a.W(514, 129), 0.0);
}

TEST(ReadCoarse, RealisticState) {
  Scratch dir;
  copy_sample_state(dir.path());
  std::istringstream first_f(read_file(dir / "f123").substr(0, 200));
  std::istringstream first_w(read_file(dir / "w123").substr(0, 400));
  double x, z, temp, alpha, w1[4], w2[4];
  first_f >> x >> z >> temp >> alpha;
  // Four values make a W record, so w2 is the second point of the first column.
  first_w >> w1[0] >> w1[1] >> w1[2] >> w1[3] >> w2[0] >> w2[1] >> w2[2] >> w2[3];
  Fields a;
  read_in(dir.path(), a);
  EXPECT_EQ(a.TEMP(2, 2), temp);
  EXPECT_EQ(a.ALPHA(2, 2), alpha);
  EXPECT_EQ(a.W(2, 1), w1[2]);
  EXPECT_EQ(a.W(2, 2), w2[2]);
  // A check that doesn't depend on the parsing above: values fall from near 1 to near 0 as k
  // rises, so a reversed column would show.
  EXPECT_GT(a.TEMP(2, 2), 0.99);
  EXPECT_LT(a.TEMP(2, 129), 0.01);
}

}  // namespace
