// Where a written file goes: through links, into devices and pipes, over
// files with their own modes and links, and what a failure or a signal
// leaves behind.
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "child_run.h"
#include "ReplaceFile.h"
#include "text_files.h"

namespace {

using Where = TempFolderTest;

struct stat Stat(const std::string& path)
{
  struct stat info = {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// What ReplaceFile returns under a file size limit of `limit` bytes, as the
// child's exit status: 0 for false with "File too large", 1 for true, 2 for
// any other error.
int UnderSizeLimit(const std::string& path, const std::string& content, rlim_t limit)
{
  struct rlimit small;
  ::getrlimit(RLIMIT_FSIZE, &small);
  small.rlim_cur = limit;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  if (ReplaceFile(path, content, error))
    return 1;
  return error == "File too large" ? 0 : 2;
}

TEST_F(Where, WritesThroughLinksThatStayLinks)
{
  ::mkdir(Path("real").c_str(), 0755);
  WriteFile(Path("real/cut.ps"), "old");
  ASSERT_EQ(::symlink("real/cut.ps", Path("relative.ps").c_str()), 0);
  ASSERT_EQ(::symlink("relative.ps", Path("chain.ps").c_str()), 0);
  ASSERT_EQ(::symlink(Path("real/cut.ps").c_str(), Path("absolute.ps").c_str()), 0);
  ASSERT_EQ(::symlink("real/fresh.ps", Path("dangling.ps").c_str()), 0);
  for (const char* link : {"relative.ps", "chain.ps", "absolute.ps"}) {
    SCOPED_TRACE(link);
    std::string error;
    ASSERT_TRUE(ReplaceFile(Path(link), std::string("via ") + link, error)) << error;
    EXPECT_EQ(ReadFile(Path("real/cut.ps")), std::string("via ") + link);
    EXPECT_TRUE(S_ISLNK(Stat(Path(link)).st_mode));
  }
  // A dangling link gets its file where it points, as open() would make it.
  std::string error;
  ASSERT_TRUE(ReplaceFile(Path("dangling.ps"), "new", error)) << error;
  EXPECT_TRUE(S_ISLNK(Stat(Path("dangling.ps")).st_mode));
  EXPECT_EQ(ReadFile(Path("real/fresh.ps")), "new");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"absolute.ps", "chain.ps", "dangling.ps", "real", "relative.ps"}));

  ASSERT_EQ(::symlink("loop.ps", Path("loop.ps").c_str()), 0);
  EXPECT_FALSE(ReplaceFile(Path("loop.ps"), "x", error));
  EXPECT_EQ(error, "Too many levels of symbolic links");
}

// A character device of the system's, as a user names it. A privileged run
// gets a node of its own in the test's folder instead, so that a faulty
// replacement can never replace the system's device.
std::string Device(const std::string& path, const char* system_path, dev_t number)
{
  if (::geteuid() != 0)
    return system_path;
  EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, number), 0) << path;
  return path;
}

TEST_F(Where, WritesIntoDevicesAndPipesWithoutReplacingThem)
{
  const std::string null = Device(Path("null"), "/dev/null", makedev(1, 3));
  const std::string full = Device(Path("full"), "/dev/full", makedev(1, 7));
  const struct stat null_before = Stat(null);
  ASSERT_EQ(::symlink(null.c_str(), Path("null.ps").c_str()), 0);
  for (const std::string& path : {null, Path("null.ps")}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_TRUE(ReplaceFile(path, "discarded", error)) << error;
    const struct stat after = Stat(null);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_ino, null_before.st_ino);
    EXPECT_EQ(after.st_rdev, null_before.st_rdev);
  }
  // A device that fails the write says why, and stays.
  std::string error;
  EXPECT_FALSE(ReplaceFile(full, "lost", error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_TRUE(S_ISCHR(Stat(full).st_mode));

  // A reader holds the pipe open, so the write goes straight into it.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(ReplaceFile(Path("pipe"), "through the pipe", error)) << error;
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
  ::close(reader);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  EXPECT_TRUE(S_ISFIFO(Stat(Path("pipe")).st_mode));
  for (const std::string& name : Entries())
    EXPECT_TRUE(name == "null" || name == "full" || name == "null.ps" || name == "pipe") << name;
}

TEST_F(Where, KeepsTheModeAndOwnerOfTheFileItReplaces)
{
  for (const mode_t mode : {0640, 0600, 0755, 0222, 04755}) {
    SCOPED_TRACE(::testing::Message() << std::oct << mode);
    WriteFile(Path("out.ps"), "old");
    ASSERT_EQ(::chmod(Path("out.ps").c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(ReplaceFile(Path("out.ps"), "new", error)) << error;
    EXPECT_EQ(Stat(Path("out.ps")).st_mode & 07777, mode);
    ::chmod(Path("out.ps").c_str(), 0600);
    EXPECT_EQ(ReadFile(Path("out.ps")), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
    ::unlink(Path("out.ps").c_str());
  }
  if (::geteuid() != 0)
    GTEST_SKIP() << "only a privileged run can give a file another owner";
  WriteFile(Path("theirs.ps"), "old");
  ASSERT_EQ(::chown(Path("theirs.ps").c_str(), 12345, 23456), 0);
  std::string error;
  ASSERT_TRUE(ReplaceFile(Path("theirs.ps"), "new", error)) << error;
  EXPECT_EQ(Stat(Path("theirs.ps")).st_uid, 12345u);
  EXPECT_EQ(Stat(Path("theirs.ps")).st_gid, 23456u);
}

TEST_F(Where, RefusesAFileThatNobodyMayWrite)
{
  WriteFile(Path("kept.ps"), "old");
  ASSERT_EQ(::chmod(Path("kept.ps").c_str(), 0444), 0);
  std::string error;
  EXPECT_FALSE(ReplaceFile(Path("kept.ps"), "new", error));
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(ReadFile(Path("kept.ps")), "old");
  EXPECT_EQ(Stat(Path("kept.ps")).st_mode & 0777, 0444u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"kept.ps"});
}

TEST_F(Where, KeepsHardLinksTogether)
{
  WriteFile(Path("a.ps"), "old");
  ASSERT_EQ(::link(Path("a.ps").c_str(), Path("b.ps").c_str()), 0);
  const ino_t inode = Stat(Path("a.ps")).st_ino;
  std::string error;
  ASSERT_TRUE(ReplaceFile(Path("a.ps"), "new and longer", error)) << error;
  EXPECT_EQ(ReadFile(Path("b.ps")), "new and longer");
  EXPECT_EQ(Stat(Path("a.ps")).st_ino, inode);
  ASSERT_TRUE(ReplaceFile(Path("b.ps"), "short", error)) << error;
  EXPECT_EQ(ReadFile(Path("a.ps")), "short");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.ps", "b.ps"}));
}

TEST_F(Where, WritesInPlaceWhenTheFolderTakesNoNewFile)
{
  if (::geteuid() == 0)
    GTEST_SKIP() << "a privileged run may write into any folder";
  ::mkdir(Path("locked").c_str(), 0755);
  WriteFile(Path("locked/out.ps"), "old");
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
  std::string error;
  EXPECT_TRUE(ReplaceFile(Path("locked/out.ps"), "new", error)) << error;
  ::chmod(Path("locked").c_str(), 0755);
  EXPECT_EQ(ReadFile(Path("locked/out.ps")), "new");
}

TEST_F(Where, AFailedWriteInPlacePutsTheOldContentBack)
{
  // The file size limit fails the write part way, as a full disk would; the
  // run is not killed by SIGXFSZ, and the old content, within the limit,
  // goes back.
  WriteFile(Path("a.ps"), std::string(500, 'o'));
  ASSERT_EQ(::link(Path("a.ps").c_str(), Path("b.ps").c_str()), 0);
  const int status = InChild([&] {
    std::signal(SIGXFSZ, SIG_DFL);
    return UnderSizeLimit(Path("a.ps"), std::string(5000, 'n'), 1000);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(Path("b.ps")), std::string(500, 'o'));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.ps", "b.ps"}));
}

TEST_F(Where, AFileSizeLimitLeavesNoTemporaryFile)
{
  WriteFile(Path("out.ps"), "old");
  for (const char* name : {"out.ps", "new.ps"}) {
    SCOPED_TRACE(name);
    const int status = InChild([&] {
      std::signal(SIGXFSZ, SIG_DFL);
      return UnderSizeLimit(Path(name), std::string(5000, 'n'), 1000);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(Path("out.ps")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
  }
}

// Set by the child's own SIGXFSZ handler: the signal that then ends it.
int ending_signal = 0;

extern "C" void end_by_signal(int)
{
  std::raise(ending_signal);
}

TEST_F(Where, AnEndingSignalRemovesTheTemporaryFile)
{
  // The signal arrives in the midst of the write: the child's handler for
  // the file size limit, which stays the child's own, raises it there.
  WriteFile(Path("out.ps"), "old");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const int status = InChild([&] {
      ending_signal = signal_number;
      std::signal(signal_number, SIG_DFL);
      std::signal(SIGXFSZ, end_by_signal);
      UnderSizeLimit(Path("out.ps"), std::string(5000, 'n'), 1000);
      return 3;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(ReadFile(Path("out.ps")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
  }
}

} // namespace
