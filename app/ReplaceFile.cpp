#include "ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int error_number)
{
  return std::strerror(error_number);
}

bool WriteAll(int fd, const std::string& content)
{
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// The whole of what `fd` holds from its start; false when it cannot be read.
bool ReadAll(int fd, std::string& content)
{
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (got == 0)
      return true;
    content.append(buffer, static_cast<size_t>(got));
  }
}

// The folder part of `path` with its slash, or "./" for a bare name.
std::string FolderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The name at the end of the chain of symbolic links that starts at `path`:
// writing there keeps every link a link. A dangling link ends at the name
// it points at, where the new file then appears, as open() would create it.
// False with errno set for a chain that loops or is too long.
bool FollowLinks(const std::string& path, std::string& target)
{
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return true;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
      return false;
    const std::string next(buffer, static_cast<size_t>(n));
    target = next.front() == '/' ? next : FolderOf(target) + next;
  }
  errno = ELOOP;
  return false;
}

// The temporary file that a signal must not leave behind. The handler may
// only read what is complete, so the name is in place before it is armed.
char pending_temporary[PATH_MAX + 32];
volatile std::sig_atomic_t temporary_armed = 0;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temporary_and_end(int signal_number)
{
  if (temporary_armed)
    ::unlink(pending_temporary);
  // Ends the run as the signal would have, once this handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// While alive: the ending signals remove the temporary file first, and a
// file size limit fails the write with EFBIG instead of killing the run.
// Dispositions a caller chose (ignored, or its own handler) stay as they are.
class SignalGuard {
public:
  SignalGuard()
  {
    for (size_t k = 0; k < 3; ++k)
      installed_[k] = InstallIfDefault(kEndingSignals[k], remove_temporary_and_end, saved_[k]);
    ignoring_size_ = InstallIfDefault(SIGXFSZ, SIG_IGN, saved_size_);
  }
  ~SignalGuard()
  {
    for (size_t k = 0; k < 3; ++k)
      if (installed_[k])
        ::sigaction(kEndingSignals[k], &saved_[k], nullptr);
    if (ignoring_size_)
      ::sigaction(SIGXFSZ, &saved_size_, nullptr);
    Disarm();
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // Makes the temporary file as mkstemp does from `name`, with no moment in
  // which an ending signal could leave it behind. Returns its descriptor,
  // or -1 with errno set.
  int MakeTemporary(std::string& name)
  {
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int s : kEndingSignals)
      sigaddset(&ending, s);
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    const int fd = ::mkstemp(name.data());
    const int saved = errno;
    if (fd >= 0) {
      std::snprintf(pending_temporary, sizeof pending_temporary, "%s", name.c_str());
      temporary_armed = 1;
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return fd;
  }
  // The temporary file is gone or has become the target.
  void Disarm() { temporary_armed = 0; }

private:
  static bool InstallIfDefault(int signal_number, void (*handler)(int), struct sigaction& saved)
  {
    if (::sigaction(signal_number, nullptr, &saved) != 0 || saved.sa_handler != SIG_DFL ||
        (saved.sa_flags & SA_SIGINFO))
      return false;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    return ::sigaction(signal_number, &action, nullptr) == 0;
  }

  struct sigaction saved_[3] = {}, saved_size_ = {};
  bool installed_[3] = {}, ignoring_size_ = false;
};

// Keeps SIGXFSZ from killing the run while a file is written in place.
class SizeLimitGuard {
public:
  SizeLimitGuard()
  {
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    active_ = ::sigaction(SIGXFSZ, nullptr, &saved_) == 0 && saved_.sa_handler == SIG_DFL &&
              !(saved_.sa_flags & SA_SIGINFO) && ::sigaction(SIGXFSZ, &action, nullptr) == 0;
  }
  ~SizeLimitGuard()
  {
    if (active_)
      ::sigaction(SIGXFSZ, &saved_, nullptr);
  }
  SizeLimitGuard(const SizeLimitGuard&) = delete;
  SizeLimitGuard& operator=(const SizeLimitGuard&) = delete;

private:
  struct sigaction saved_ = {};
  bool active_ = false;
};

// Writes into a name that is not a regular file (a device, a pipe): it is
// the reader's, and only ever written to.
bool WriteInto(const std::string& target, const std::string& content, std::string& error)
{
  const SizeLimitGuard guard;
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  bool ok = WriteAll(fd, content);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok)
    error = Reason(saved);
  return ok;
}

// Rewrites the regular file `fd` holds open, all content prepared first;
// when the write fails, the old content `old` goes back.
bool RewriteInPlace(int fd, const std::string& content, const std::string& old, bool have_old,
                    std::string& error)
{
  const SizeLimitGuard guard;
  bool ok =
      ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
  const int saved = errno;
  if (!ok) {
    if (have_old && ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0)
      WriteAll(fd, old);
    error = Reason(saved);
  }
  return ok;
}

// Writes a complete new file beside `target` and renames it over it, with
// permission bits `mode` and, when `owner` is given, the owner and group of
// `*owner`. `no_room` tells whether it failed because the folder takes no
// new file, before anything was written.
bool ReplaceBeside(const std::string& target, const std::string& content, mode_t mode,
                   const struct stat* owner, std::string& error, bool& no_room)
{
  // In the target's folder, so that the rename is atomic and a folder that
  // does not exist fails before anything is written.
  std::string temporary = FolderOf(target) + ".pelvanor-XXXXXX";
  SignalGuard guard;
  const int fd = guard.MakeTemporary(temporary);
  no_room = fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  // The owner first: a change of owner clears the set-id bits that fchmod
  // then puts back. Only a privileged run may give a file away, so a
  // refusal here is no failure.
  if (owner && (owner->st_uid != ::geteuid() || owner->st_gid != ::getegid()) &&
      ::fchown(fd, owner->st_uid, owner->st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), owner->st_gid);
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok)
    ::unlink(temporary.c_str());
  guard.Disarm();
  if (!ok)
    error = Reason(saved);
  return ok;
}

} // namespace

bool ReplaceFile(const std::string& path, const std::string& content, std::string& error)
{
  std::string target;
  if (!FollowLinks(path, target)) {
    error = Reason(errno);
    return false;
  }
  struct stat info;
  if (::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = Reason(errno);
      return false;
    }
    // A new file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool no_room = false;
    return ReplaceBeside(target, content, 0666 & ~mask, nullptr, error, no_room);
  }
  if (S_ISDIR(info.st_mode)) {
    error = Reason(EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode))
    return WriteInto(target, content, error);
  // A file that nobody may write was made so on purpose; a privileged run
  // could replace it, but no run should.
  if ((info.st_mode & 0222) == 0) {
    error = Reason(EACCES);
    return false;
  }
  // Opening it for writing asks the same question as a plain write would.
  bool have_old = true;
  int fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    have_old = false; // a write-only file: its old content cannot be kept
    fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  // A new file would part the other hard links from the content; a folder
  // that takes no new file leaves only the file itself to write.
  if (info.st_nlink == 1) {
    bool no_room = false;
    const bool replaced = ReplaceBeside(target, content, info.st_mode & 07777, &info, error, no_room);
    if (replaced || !no_room) {
      ::close(fd);
      return replaced;
    }
  }
  std::string old;
  if (have_old)
    have_old = ReadAll(fd, old);
  bool ok = RewriteInPlace(fd, content, old, have_old, error);
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = Reason(errno);
  }
  return ok;
}
