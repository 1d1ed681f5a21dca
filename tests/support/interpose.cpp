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
//   REGRID2X_TEST_TAKE_AT_RENAME=N  REGRID2X_TEST_TAKE made just before the
//                                   N-th rename instead
//   REGRID2X_TEST_REFUSE_RENAMES=N,M  the N-th and M-th renames refused with
//                                   EPERM, as an immutable file refuses them
//   REGRID2X_TEST_CLOSE_INTERRUPTED=1  every close that succeeds says EINTR,
//                                   as Linux may for a close a signal
//                                   interrupts (the descriptor is gone)
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

template <class Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether the variable holds count.
bool at(const char* variable, int count) {
  const char* n = std::getenv(variable);
  return n != nullptr && std::atoi(n) == count;
}

// The file another program makes meanwhile.
void take_the_name() {
  const char* name = std::getenv("REGRID2X_TEST_TAKE");
  const int fd = name == nullptr ? -1 : ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) {
    (void)::write(fd, "another's\n", 10);
    ::close(fd);
  }
}

int fsyncs = 0, renames = 0;  // renameat and renameat2 alike

// Whether this rename is one of those the list refuses.
bool refused(int count) {
  const char* list = std::getenv("REGRID2X_TEST_REFUSE_RENAMES");
  for (const char* n = list; n != nullptr && *n != '\0'; n = std::strchr(n, ',') ? std::strchr(n, ',') + 1 : "") {
    if (std::atoi(n) == count) return true;
  }
  return false;
}

// False, with errno EPERM, when the rename is to be refused.
bool before_a_rename() {
  ++renames;
  if (at("REGRID2X_TEST_TAKE_AT_RENAME", renames)) take_the_name();
  if (at("REGRID2X_TEST_TERM_AT_RENAME", renames)) std::raise(SIGTERM);
  if (!refused(renames)) return true;
  errno = EPERM;
  return false;
}

}  // namespace

extern "C" {

int EVP_DigestUpdate(void* context, const void* bytes, std::size_t n) {
  if (std::getenv("REGRID2X_TEST_FAIL_DIGEST") != nullptr) return 0;
  return real<int (*)(void*, const void*, std::size_t)>("EVP_DigestUpdate")(context, bytes, n);
}

char* mkdtemp(char* pattern) {
  if (std::getenv("REGRID2X_TEST_TAKE_AT_RENAME") == nullptr) take_the_name();
  return real<char* (*)(char*)>("mkdtemp")(pattern);
}

int close(int fd) {
  const int r = real<int (*)(int)>("close")(fd);
  if (r != 0 || std::getenv("REGRID2X_TEST_CLOSE_INTERRUPTED") == nullptr) return r;
  errno = EINTR;
  return -1;
}

int fsync(int fd) {
  if (at("REGRID2X_TEST_TERM_AT_FSYNC", ++fsyncs)) std::raise(SIGTERM);
  return real<int (*)(int)>("fsync")(fd);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (!before_a_rename()) return -1;
  return real<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (!before_a_rename()) return -1;
  return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
