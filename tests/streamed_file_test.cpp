// A file made as it is written: the writer's parts arrive whole and in
// order wherever the name leads, and a writer that fails, a size limit or a
// signal part way leaves the old file as it was and nothing else.
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "child_run.h"
#include "ReplaceFile.h"
#include "text_files.h"

namespace {

using Streamed = TempFolderTest;

// The content the writers below make: parts of many sizes, the largest past
// the sink's own buffer.
std::vector<std::string> Parts()
{
  std::vector<std::string> parts;
  for (size_t size : {1, 7, 4096, 65535, 65536, 200000, 3, 70000})
    parts.push_back(std::string(size, static_cast<char>('a' + parts.size())));
  return parts;
}

std::string Whole()
{
  std::string whole;
  for (const std::string& part : Parts())
    whole += part;
  return whole;
}

// A writer that puts Parts() and counts its runs in `runs`.
ContentWriter PartsWriter(int& runs)
{
  return [&runs](const ContentSink& put, std::string&) {
    ++runs;
    for (const std::string& part : Parts())
      if (!put(part.data(), part.size()))
        return false;
    return true;
  };
}

// A writer that puts `before` bytes and then gives up, saying why.
ContentWriter FailingWriter(size_t before)
{
  return [before](const ContentSink& put, std::string& error) {
    const std::string part(before, 'x');
    if (!put(part.data(), part.size()))
      return false;
    error = "the drawing failed";
    return false;
  };
}

TEST_F(Streamed, ArrivesWholeWhereverTheNameLeads)
{
  ::mkdir(Path("real").c_str(), 0755);
  WriteFile(Path("real/linked.ps"), "old");
  ASSERT_EQ(::symlink("real/linked.ps", Path("link.ps").c_str()), 0);
  WriteFile(Path("kept.ps"), "old");
  ASSERT_EQ(::chmod(Path("kept.ps").c_str(), 0640), 0);
  WriteFile(Path("a.ps"), "old");
  ASSERT_EQ(::link(Path("a.ps").c_str(), Path("b.ps").c_str()), 0);
  const struct {
    const char *name, *read; // written, and where it is read back
  } cases[] = {
      {"new.ps", "new.ps"},
      {"kept.ps", "kept.ps"},
      {"link.ps", "real/linked.ps"},
      {"a.ps", "b.ps"}, // rewritten in place, its content made whole first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    std::string error;
    ASSERT_TRUE(ReplaceFileWith(Path(c.name), PartsWriter(runs), error)) << error;
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ReadFile(Path(c.read)), Whole());
  }
  struct stat info;
  ASSERT_EQ(::stat(Path("kept.ps").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.ps", "b.ps", "kept.ps", "link.ps", "new.ps", "real"}));

  // A pipe takes the parts as they come, with a reader at its other end.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    const std::string got = ReadFile(Path("pipe"));
    ::_exit(got == Whole() ? 0 : 1);
  }
  int runs = 0;
  std::string error;
  EXPECT_TRUE(ReplaceFileWith(Path("pipe"), PartsWriter(runs), error)) << error;
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(Streamed, TheWriterRunsOnceWhileTheFileIsLocked)
{
  WriteFile(Path("out.ps"), "old");
  int tried = 0, locked = 0;
  const ContentWriter write = [&](const ContentSink& put, std::string&) {
    ++tried;
    // Another writer of the same file would wait now.
    const int other = ::open(Path("out.ps").c_str(), O_RDONLY | O_CLOEXEC);
    if (other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
      ++locked;
    if (other >= 0)
      ::close(other);
    return put("new", 3);
  };
  std::string error;
  ASSERT_TRUE(ReplaceFileWith(Path("out.ps"), write, error)) << error;
  EXPECT_EQ(tried, 1);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(ReadFile(Path("out.ps")), "new");
}

TEST_F(Streamed, AWriterThatFailsPartWayLeavesTheOldFileAndNothingElse)
{
  WriteFile(Path("out.ps"), "old");
  WriteFile(Path("a.ps"), "linked");
  ASSERT_EQ(::link(Path("a.ps").c_str(), Path("b.ps").c_str()), 0);
  for (const char* name : {"out.ps", "new.ps", "a.ps"})
    for (size_t before : {0, 100, 300000}) {
      SCOPED_TRACE(std::string(name) + " after " + std::to_string(before));
      std::string error;
      EXPECT_FALSE(ReplaceFileWith(Path(name), FailingWriter(before), error));
      EXPECT_EQ(error, "the drawing failed");
      EXPECT_EQ(ReadFile(Path("out.ps")), "old");
      EXPECT_EQ(ReadFile(Path("b.ps")), "linked");
      EXPECT_EQ(Entries(), (std::vector<std::string>{"a.ps", "b.ps", "out.ps"}));
    }
}

TEST_F(Streamed, ASizeLimitPartWayFailsTheWriteAsAFullDiskWould)
{
  WriteFile(Path("out.ps"), "old");
  for (const char* name : {"out.ps", "new.ps"}) {
    SCOPED_TRACE(name);
    const int status = InChild([&] {
      std::signal(SIGXFSZ, SIG_DFL);
      struct rlimit small;
      ::getrlimit(RLIMIT_FSIZE, &small);
      small.rlim_cur = 100000;
      ::setrlimit(RLIMIT_FSIZE, &small);
      int runs = 0;
      std::string error;
      if (ReplaceFileWith(Path(name), PartsWriter(runs), error))
        return 1;
      return error == "File too large" && runs == 1 ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(Path("out.ps")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
  }
}

TEST_F(Streamed, AnEndingSignalWhileTheWriterRunsLeavesTheOldFileAndNothingElse)
{
  WriteFile(Path("out.ps"), "old");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const int status = InChild([&] {
      std::signal(signal_number, SIG_DFL);
      const ContentWriter write = [&](const ContentSink& put, std::string&) {
        const std::string part(200000, 'n');
        put(part.data(), part.size());
        std::raise(signal_number);
        return put(part.data(), part.size());
      };
      std::string error;
      ReplaceFileWith(Path("out.ps"), write, error);
      return 3;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(ReadFile(Path("out.ps")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
  }
}

} // namespace
