// Faults at chosen moments, for the end-to-end tests of the companions:
// loaded with LD_PRELOAD, each function does its job unless the variable
// named above it asks for the fault.
//
//   REGRID2X_TEST_FAIL_DIGEST=1     EVP_DigestUpdate fails, as libcrypto may
//   REGRID2X_TEST_TAKE=NAME         NAME is made when libnetcdf is loaded
//                                   (mkdtemp), after the outputs' names were
//                                   found free and before they are written
//   REGRID2X_TEST_TERM_AT_FSYNC=N   SIGTERM at the N-th fsync, as a file is
//                                   finished
//   REGRID2X_TEST_TERM_AT_RENAME=N  SIGTERM at the N-th rename
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

template <class Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether this is the N-th call, N in the variable.
bool nth_call(const char* variable, int& calls) {
  const char* n = std::getenv(variable);
  return n != nullptr && ++calls == std::atoi(n);
}

int fsyncs = 0, renames = 0;  // renameat and renameat2 alike

}  // namespace

extern "C" {

int EVP_DigestUpdate(void* context, const void* bytes, std::size_t n) {
  if (std::getenv("REGRID2X_TEST_FAIL_DIGEST") != nullptr) return 0;
  return real<int (*)(void*, const void*, std::size_t)>("EVP_DigestUpdate")(context, bytes, n);
}

char* mkdtemp(char* pattern) {
  if (const char* name = std::getenv("REGRID2X_TEST_TAKE")) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      (void)::write(fd, "another's\n", 10);
      ::close(fd);
    }
  }
  return real<char* (*)(char*)>("mkdtemp")(pattern);
}

int fsync(int fd) {
  if (nth_call("REGRID2X_TEST_TERM_AT_FSYNC", fsyncs)) std::raise(SIGTERM);
  return real<int (*)(int)>("fsync")(fd);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (nth_call("REGRID2X_TEST_TERM_AT_RENAME", renames)) std::raise(SIGTERM);
  return real<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (nth_call("REGRID2X_TEST_TERM_AT_RENAME", renames)) std::raise(SIGTERM);
  return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
