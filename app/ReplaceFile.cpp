#include "ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SizeLimit.h"

namespace {

// What a file is given: its whole content at once, or a writer that makes
// it into a sink as it goes.
struct Content {
  const std::string* whole = nullptr;
  const ContentWriter* write = nullptr;
};

// Bytes a writer's small parts gather into before they go to the file.
constexpr size_t kBuffer = 1 << 16;

void (*rewrite_step_hook)(const char* step) = nullptr;

void Step(const char* step)
{
  if (rewrite_step_hook)
    rewrite_step_hook(step);
}

std::string Reason(int error_number)
{
  return std::strerror(error_number);
}

bool WriteAll(int fd, const char* data, size_t left)
{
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

bool WriteAll(int fd, const std::string& content)
{
  return WriteAll(fd, content.data(), content.size());
}

// Writes `content` into `fd` from where it stands. Returns false with the
// reason: `failure`, the errno of a write that failed, or 0 with the
// writer's own reason in `error`.
bool PutContent(int fd, const Content& content, int& failure, std::string& error)
{
  failure = 0;
  if (content.whole) {
    if (WriteAll(fd, *content.whole))
      return true;
    failure = errno;
    return false;
  }
  std::string buffer;
  buffer.reserve(kBuffer);
  const ContentSink put = [&](const char* data, size_t size) {
    if (failure)
      return false;
    if (buffer.size() + size > kBuffer) {
      if (!WriteAll(fd, buffer)) {
        failure = errno;
        return false;
      }
      buffer.clear();
    }
    if (size < kBuffer) {
      buffer.append(data, size);
      return true;
    }
    if (!WriteAll(fd, data, size)) {
      failure = errno;
      return false;
    }
    return true;
  };
  const bool made = (*content.write)(put, error);
  if (!failure && made && !WriteAll(fd, buffer))
    failure = errno;
  if (!made && !failure && error.empty())
    error = "the writer stopped";
  return made && !failure;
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

// Why making a file in a folder failed, when it is the folder that takes no
// new file: then only the file itself is left to write.
bool FolderTakesNoFile(int error_number)
{
  return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

// Whether a file of `size` bytes lies past the file size limit, so that
// writing it would stop part way.
bool PastSizeLimit(size_t size)
{
  struct rlimit limit;
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         static_cast<rlim_t>(size) > limit.rlim_cur;
}

// What the handler of the ending signals reads. It may only read what is
// complete, so a name is in place before it is armed.
char armed_name[PATH_MAX + 32];
volatile std::sig_atomic_t name_armed = 0;
// While a file is rewritten in place, an ending signal that comes to another
// thread waits here until the file is whole again.
volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t held_signal = 0;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_ending_signal(int signal_number)
{
  if (holding) {
    held_signal = signal_number;
    return;
  }
  if (name_armed)
    ::unlink(armed_name);
  // Ends the run as the signal would have, once this handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// While alive, the ending signals (SIGINT, SIGTERM, SIGHUP) leave no file
// of ours behind: they remove the armed file before they end the run, and
// while the signals are held, they wait until the file is whole again.
// Dispositions a caller chose (ignored, or its own handler) stay as they are.
class EndingSignals {
public:
  EndingSignals()
  {
    for (size_t k = 0; k < 3; ++k)
      installed_[k] = InstallIfDefault(kEndingSignals[k], saved_[k]);
  }
  ~EndingSignals()
  {
    if (holding)
      Release();
    for (size_t k = 0; k < 3; ++k)
      if (installed_[k])
        ::sigaction(kEndingSignals[k], &saved_[k], nullptr);
    Disarm();
  }
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // Makes a file as mkstemp does from `name` and arms it, with no moment in
  // which an ending signal could leave it behind. Returns its descriptor,
  // or -1 with errno set.
  int MakeArmed(std::string& name)
  {
    sigset_t ending, before;
    EndingSet(ending);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int fd = ::mkstemp(name.data());
    const int saved = errno;
    if (fd >= 0) {
      std::snprintf(armed_name, sizeof armed_name, "%s", name.c_str());
      name_armed = 1;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return fd;
  }
  // The armed file is gone, has become the target, or must stay.
  void Disarm() { name_armed = 0; }

  // From now until Release, an ending signal waits: blocked in this thread,
  // and kept by the handler should it come to another one.
  void Hold()
  {
    sigset_t ending;
    EndingSet(ending);
    held_signal = 0;
    holding = 1;
    ::pthread_sigmask(SIG_BLOCK, &ending, &before_hold_);
  }
  // Whether a signal that ends the run came while held.
  bool Arrived() const
  {
    if (held_signal)
      return true;
    sigset_t pending;
    if (::sigpending(&pending) != 0)
      return false;
    for (size_t k = 0; k < 3; ++k)
      if (installed_[k] && sigismember(&pending, kEndingSignals[k]) == 1)
        return true;
    return false;
  }
  // A signal that came while held ends the run now.
  void Release()
  {
    holding = 0;
    ::pthread_sigmask(SIG_SETMASK, &before_hold_, nullptr);
    const int came = held_signal;
    held_signal = 0;
    if (came)
      std::raise(came);
  }

private:
  static void EndingSet(sigset_t& set)
  {
    sigemptyset(&set);
    for (const int s : kEndingSignals)
      sigaddset(&set, s);
  }
  static bool InstallIfDefault(int signal_number, struct sigaction& saved)
  {
    if (::sigaction(signal_number, nullptr, &saved) != 0 || saved.sa_handler != SIG_DFL ||
        (saved.sa_flags & SA_SIGINFO))
      return false;
    struct sigaction action = {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    // A writer waiting for the lock goes on waiting after a held signal.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signal_number, &action, nullptr) == 0;
  }

  struct sigaction saved_[3] = {};
  bool installed_[3] = {};
  sigset_t before_hold_ = {};
};

// Writes into a name that is not a regular file (a device, a pipe): it is
// the reader's, and only ever written to.
bool WriteInto(const std::string& target, const Content& content, std::string& error)
{
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  int saved = 0;
  bool ok = PutContent(fd, content, saved, error);
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (saved)
    error = Reason(saved);
  return ok;
}

// Writes a complete new file beside `target` and renames it over it, with
// permission bits `mode` and, when `owner` is given, the owner and group of
// `*owner`. `no_room` tells whether it failed because the folder takes no
// new file, before anything was written.
bool ReplaceBeside(const std::string& target, const Content& content, mode_t mode, const struct stat* owner,
                   EndingSignals& signals, std::string& error, bool& no_room)
{
  // In the target's folder, so that the rename is atomic and a folder that
  // does not exist fails before anything is written.
  std::string temporary = FolderOf(target) + ".pelvanor-XXXXXX";
  const int fd = signals.MakeArmed(temporary);
  no_room = fd < 0 && FolderTakesNoFile(errno);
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
  bool ok = ::fchmod(fd, mode) == 0;
  int saved = ok ? 0 : errno;
  ok = ok && PutContent(fd, content, saved, error);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    saved = errno;
  }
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
  signals.Disarm();
  if (saved)
    error = Reason(saved);
  return ok;
}

// Empties the regular file `fd` and fills it with `content` from its start.
bool Empty(int fd)
{
  return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
}
bool Fill(int fd, const std::string& content)
{
  return WriteAll(fd, content) && ::fsync(fd) == 0;
}

// Puts a copy of `old`, the content of `target`, in a new file beside it
// that the ending signals remove. Output: `backup`, its name, or "" when the
// folder takes no new file, so that memory must do. Returns false with the
// reason in `error` when the copy could not be made otherwise.
bool BackUp(const std::string& target, const std::string& old, EndingSignals& signals, std::string& backup,
            std::string& error)
{
  backup = FolderOf(target) + ".pelvanor-backup-XXXXXX";
  const int fd = signals.MakeArmed(backup);
  if (fd < 0) {
    const int saved = errno;
    backup.clear();
    if (FolderTakesNoFile(saved))
      return true;
    error = Reason(saved);
    return false;
  }
  // On the disk before the target is emptied: a run killed by SIGKILL, or a
  // machine that stops, leaves the old content here.
  bool ok = WriteAll(fd, old) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok)
    return true;
  ::unlink(backup.c_str());
  signals.Disarm();
  backup.clear();
  error = Reason(saved);
  return false;
}

// Rewrites the regular file `target` that `fd` holds open, locked, with
// `content`; `readable` tells whether `fd` may read its old content too.
// Until the new content is complete, the old one is kept, beside the file
// when the folder takes a new file, in memory always, and the ending
// signals wait; an ending signal that came meanwhile ends the run with the
// old content back in place. Returns true once the new content is complete;
// otherwise false with the reason in `error`, which says so when the old
// content could not be put back.
bool RewriteInPlace(const std::string& target, int fd, bool readable, const std::string& content,
                    EndingSignals& signals, std::string& error)
{
  // Read under the lock, so that it is one writer's whole file.
  std::string old;
  if (readable && !ReadAll(fd, old)) {
    error = Reason(errno);
    return false;
  }
  // A write past the file size limit stops part way, and so would putting
  // the old content back: neither is begun. The limit stays as it is for
  // the run, so a write within it does not fail by it.
  if (PastSizeLimit(content.size()) || PastSizeLimit(old.size())) {
    error = Reason(EFBIG);
    return false;
  }
  // A disk that cannot hold the copy would hardly hold the new content:
  // better the file as it was than one that may end up cut.
  std::string backup;
  if (readable && !BackUp(target, old, signals, backup, error))
    return false;
  Step("backed up");

  // From emptying the file to the moment it is whole again, no ending
  // signal may cut in.
  signals.Hold();
  bool written = Empty(fd);
  Step("emptied");
  written = written && Fill(fd, content);
  const int write_error = errno;
  Step("written");
  // An interrupted run leaves the old file, as one interrupted before its
  // rename does; without the old content, the new one is all there is.
  const bool interrupted = readable && signals.Arrived();
  bool restored = false;
  std::string restore_error;
  if ((!written || interrupted) && readable) {
    restored = Empty(fd) && Fill(fd, old);
    if (!restored)
      restore_error = Reason(errno);
  }
  // The backup goes once the file is whole, old or new; when neither, it
  // holds all that is left of the old content and stays.
  signals.Disarm();
  if (!backup.empty() && (restored || (written && !interrupted)))
    ::unlink(backup.c_str());
  signals.Release();

  if (written && !interrupted)
    return true;
  error = interrupted ? std::string("interrupted") : Reason(write_error);
  if (!readable)
    error += "; its old content, which this run may not read, is lost";
  else if (!restored)
    error += "; the old content could not be put back (" + restore_error + ")" +
             (backup.empty() ? std::string() : ": it is kept in \"" + backup + "\"");
  return false;
}

// Whether the name `target` still leads to the file that `fd` holds open.
bool StillNamed(const std::string& target, int fd)
{
  struct stat named, held;
  return ::stat(target.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

bool Replace(const std::string& path, const Content& content, std::string& error)
{
  std::string target;
  if (!FollowLinks(path, target)) {
    error = Reason(errno);
    return false;
  }
  EndingSignals signals;
  // A writer that waited for the lock may find another file in the name's
  // place, put there by the writer before it; it starts again with that
  // one. Each new start follows another writer's finished write.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        error = Reason(errno);
        return false;
      }
      // A new file gets the usual permissions. Writers of a new file need
      // no lock: each rename puts one whole file in place.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      bool no_room = false;
      return ReplaceBeside(target, content, 0666 & ~mask, nullptr, signals, error, no_room);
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
    bool readable = true;
    int fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
      readable = false; // a write-only file: its old content cannot be kept
      fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
      error = Reason(errno);
      return false;
    }
    // Writers of the same file take turns, each with the whole write, so
    // that two never empty and fill it at once and one writer's tail never
    // trails another's file. A file system without locks still gets the
    // file written.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!StillNamed(target, fd)) {
      ::close(fd);
      continue;
    }
    // Seen again under the lock: the writer before may have changed it.
    if (::fstat(fd, &info) != 0) {
      error = Reason(errno);
      ::close(fd);
      return false;
    }
    // A new file would part the other hard links from the content; a folder
    // that takes no new file leaves only the file itself to write.
    if (info.st_nlink == 1) {
      bool no_room = false;
      const bool replaced =
          ReplaceBeside(target, content, info.st_mode & 07777, &info, signals, error, no_room);
      if (replaced || !no_room) {
        ::close(fd);
        return replaced;
      }
      error.clear();
    }
    // The old content is put back should the new one fail part way, and
    // neither is begun when the limit on a file's size would stop it: the
    // new content is made whole first.
    std::string made;
    if (!content.whole && !WriteToString(*content.write, made, error)) {
      ::close(fd);
      return false;
    }
    bool ok = RewriteInPlace(target, fd, readable, content.whole ? *content.whole : made, signals, error);
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = Reason(errno);
    }
    return ok;
  }
  error = Reason(EAGAIN);
  return false;
}

} // namespace

bool ReplaceFile(const std::string& path, const std::string& content, std::string& error)
{
  Content whole;
  whole.whole = &content;
  // Each write here sees EFBIG itself, so the reason is already the right one.
  bool reached = false;
  return WriteWithinSizeLimit([&] { return Replace(path, whole, error); }, reached);
}

bool ReplaceFileWith(const std::string& path, const ContentWriter& write, std::string& error)
{
  Content made;
  made.write = &write;
  bool reached = false;
  return WriteWithinSizeLimit([&] { return Replace(path, made, error); }, reached);
}

void SetRewriteStepHook(void (*hook)(const char* step))
{
  rewrite_step_hook = hook;
}
