// Rewriting a file in place (one with other hard links, or in a folder that
// takes no new file) and the files a writer needs meanwhile: concurrent
// writers, signals, SIGKILL and file size limits never leave a file empty,
// cut, or mixed from two writers, nor a temporary file behind.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ReplaceFile.h"
#include "program_run.h"

namespace {

// The names in `folder`, sorted.
std::vector<std::string> Names(const std::string& folder)
{
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  for (dirent* e; d && (e = ::readdir(d));)
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
      names.push_back(e->d_name);
  if (d)
    ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Content that shows whose it is and whether it is whole: a head, a body
// of `size` bytes and a tail, each naming `who`.
std::string Content(const std::string& who, size_t size)
{
  return "head " + who + "\n" + std::string(size, who[0]) + "\ntail " + who + "\n";
}

// What a failed check shows of `content`: its size and first line.
std::string Summary(const std::string& content)
{
  return std::to_string(content.size()) + " bytes, first line \"" + content.substr(0, content.find('\n')) +
         "\"";
}

// Whether `path` holds `content` exactly.
::testing::AssertionResult Holds(const std::string& path, const std::string& content)
{
  const std::string got = ReadFile(path);
  if (got == content)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " holds " << Summary(got) << ", not " << Summary(content);
}

// ----------------------------------------------------------------------------
// Many writers at once.

using ConcurrentWriters = TempFolderTest;

TEST_F(ConcurrentWriters, OfAHardLinkedFileLeaveOneWritersWholeFile)
{
  // Writers of different lengths, let go at once through one pipe; without
  // the lock, most rounds end with one writer's file and another's tail.
  constexpr int writers = 20, rounds = 8;
  std::vector<std::string> contents;
  for (int k = 0; k < writers; ++k)
    contents.push_back(
        Content(std::string(1, static_cast<char>('a' + k)), static_cast<size_t>(k + 1) * 60000));
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ::unlink(Path("b.ps").c_str());
    WriteFile(Path("a.ps"), "old");
    ASSERT_EQ(::link(Path("a.ps").c_str(), Path("b.ps").c_str()), 0);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < writers; ++k) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(go[1]);
        char c;
        (void)!::read(go[0], &c, 1); // returns at the end of the pipe: the start
        std::string error;
        ::_exit(ReplaceFile(Path(k % 2 ? "a.ps" : "b.ps"), contents[static_cast<size_t>(k)], error) ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string got = ReadFile(Path("a.ps"));
    EXPECT_NE(std::find(contents.begin(), contents.end(), got), contents.end())
        << Summary(got) << ", ending \"" << got.substr(got.size() - std::min<size_t>(got.size(), 8)) << "\"";
    EXPECT_TRUE(Holds(Path("b.ps"), got));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.ps", "b.ps"}));
  }
}

// ----------------------------------------------------------------------------
// One writer, ended or limited at a chosen step of its rewrite in place.

// What a child writer does at one step of its rewrite in place.
struct Plan {
  rlim_t limit = 0;           // bytes of file size limit from the start, 0 for none
  const char* step = nullptr; // the step at which the rest happens
  rlim_t limit_at_step = 0;   // lowers the limit to this many bytes there, as a disk fills up
  int stop_and_signal = 0;    // stops there and the parent sends it this signal
  int signal_to_itself = 0;   // sends itself this signal there, with a second thread to take it
};

// The child's plan, for its step hook.
Plan plan;

void AtStep(const char* step)
{
  if (!plan.step || std::strcmp(step, plan.step) != 0)
    return;
  if (plan.limit_at_step) {
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = plan.limit_at_step;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (plan.stop_and_signal)
    ::raise(SIGSTOP);
  if (plan.signal_to_itself)
    ::kill(::getpid(), plan.signal_to_itself); // to the process: the thread that does not hold it takes it
}

// A thread that waits for ever, as a window's threads do beside the writer.
void* Idle(void*)
{
  for (;;)
    ::pause();
  return nullptr;
}

// The two ways a run meets a file it must rewrite in place.
struct Kind {
  const char* name;
  bool linked; // a second hard link beside it; else alone in a folder that takes no new file
};
const Kind kinds[] = {{"hard-linked", true}, {"in a locked folder", false}};

struct ChildEnd {
  int status = 0; // as waitpid gives it
  bool written = false;
  std::string error;
};

class InPlace : public TempFolderTest {
protected:
  void TearDown() override
  {
    ::chmod(Path("locked").c_str(), 0755);
    TempFolderTest::TearDown();
  }

  // Makes the file of `kind` with `old` as its content; returns its path.
  std::string Make(const Kind& kind, const std::string& old)
  {
    kind_ = kind;
    if (kind.linked) {
      WriteFile(Path("a.ps"), old);
      EXPECT_EQ(::link(Path("a.ps").c_str(), Path("b.ps").c_str()), 0);
      return Path("a.ps");
    }
    // A privileged run may add files to any folder; its child writes as
    // nobody then, for whom the folder is as locked as for everyone else.
    ::chmod(dir_.c_str(), 0755);
    ::mkdir(Path("locked").c_str(), 0755);
    WriteFile(Path("locked/out.ps"), old);
    ::chmod(Path("locked/out.ps").c_str(), 0666);
    ::chmod(Path("locked").c_str(), 0555);
    return Path("locked/out.ps");
  }

  // The folder the file lies in, and what it should hold besides nothing.
  std::string Folder() const { return kind_.linked ? dir_ : Path("locked"); }
  std::vector<std::string> Alone() const
  {
    return kind_.linked ? std::vector<std::string>{"a.ps", "b.ps"} : std::vector<std::string>{"out.ps"};
  }
  void ExpectContent(const std::string& content) const
  {
    if (kind_.linked) {
      EXPECT_TRUE(Holds(Path("a.ps"), content));
      EXPECT_TRUE(Holds(Path("b.ps"), content));
    } else {
      EXPECT_TRUE(Holds(Path("locked/out.ps"), content));
    }
  }

  // Runs ReplaceFile(`path`, `content`) in a child that follows `how`.
  ChildEnd Run(const std::string& path, const std::string& content, const Plan& how)
  {
    int report[2];
    ChildEnd end;
    EXPECT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      if (!kind_.linked && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(90);
      if (how.limit) {
        struct rlimit small;
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = how.limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      pthread_t idle;
      if (how.signal_to_itself && ::pthread_create(&idle, nullptr, Idle, nullptr) != 0)
        ::_exit(91);
      plan = how;
      SetRewriteStepHook(AtStep);
      std::string error;
      const std::string said = (ReplaceFile(path, content, error) ? "1" : "0") + error;
      (void)!::write(report[1], said.data(), said.size());
      // A signal another thread took ends the run once that thread runs its
      // handler, which on a busy machine may come after the rewrite is
      // done: the child waits for it rather than end first.
      if (how.signal_to_itself)
        for (;;)
          ::pause();
      ::_exit(0);
    }
    ::close(report[1]);
    if (how.stop_and_signal) {
      int stopped = 0;
      ::waitpid(child, &stopped, WUNTRACED);
      EXPECT_TRUE(WIFSTOPPED(stopped)) << "the child did not reach \"" << how.step << "\": " << stopped;
      ::kill(child, how.stop_and_signal);
      ::kill(child, SIGCONT);
    }
    ::waitpid(child, &end.status, 0);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<size_t>(n));
    ::close(report[0]);
    end.written = !said.empty() && said[0] == '1';
    end.error = said.empty() ? "" : said.substr(1);
    return end;
  }

  Kind kind_ = kinds[0];
};

TEST_F(InPlace, AnEndingSignalAtAnyStepLeavesTheOldContentAndNothingElse)
{
  const std::string old = Content("old", 3000), fresh = Content("new", 6000);
  const struct {
    const char* step;
    int signal_number;
  } cases[] = {{"backed up", SIGTERM}, {"emptied", SIGINT}, {"emptied", SIGTERM},
               {"emptied", SIGHUP},    {"written", SIGINT}, {"written", SIGTERM}};
  for (const Kind& kind : kinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.step + ", signal " + std::to_string(c.signal_number));
      TearDown();
      SetUp();
      const std::string path = Make(kind, old);
      const ChildEnd end = Run(path, fresh, {0, c.step, 0, c.signal_number, 0});
      ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
      EXPECT_EQ(WTERMSIG(end.status), c.signal_number);
      ExpectContent(old);
      EXPECT_EQ(Names(Folder()), Alone());
    }
}

TEST_F(InPlace, AnEndingSignalThatAnotherThreadTakesWaitsToo)
{
  // The writer holds the signal back, so another thread takes it; it must
  // wait as well. The writer may see it in time to put the old content
  // back, or only once the new one is complete: either way the file is one
  // whole file when the run ends.
  const std::string old = Content("old", 3000), fresh = Content("new", 6000);
  for (const Kind& kind : kinds)
    for (const char* step : {"emptied", "written"}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + step);
      TearDown();
      SetUp();
      const std::string path = Make(kind, old);
      const ChildEnd end = Run(path, fresh, {0, step, 0, 0, SIGTERM});
      ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
      EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
      const std::string got = ReadFile(path);
      EXPECT_TRUE(got == old || got == fresh) << Summary(got);
      EXPECT_EQ(Names(Folder()), Alone());
    }
}

TEST_F(InPlace, SigkillLeavesTheOldContentInTheBackupBesideIt)
{
  // No handler runs for SIGKILL: the file stays as the run left it, and the
  // copy made before it was emptied holds the old content.
  const std::string old = Content("old", 3000);
  const std::string path = Make(kinds[0], old);
  const ChildEnd end = Run(path, Content("new", 6000), {0, "emptied", 0, SIGKILL, 0});
  ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
  EXPECT_EQ(WTERMSIG(end.status), SIGKILL);
  const std::vector<std::string> names = Names(dir_);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].rfind(".pelvanor-backup-", 0), 0u) << names[0];
  EXPECT_TRUE(Holds(Path(names[0]), old));
}

TEST_F(InPlace, ContentPastTheSizeLimitIsRefusedBeforeTheFileIsTouched)
{
  // Old and new content alike past the limit: the new one cannot be
  // written, and once the file was emptied the old one could not go back.
  const std::string old = Content("old", 3000);
  for (const Kind& kind : kinds)
    for (const size_t fresh_size : {size_t(3000), size_t(500)}) {
      SCOPED_TRACE(std::string(kind.name) + ", new content of " + std::to_string(fresh_size));
      TearDown();
      SetUp();
      const std::string path = Make(kind, old);
      const ChildEnd end = Run(path, Content("new", fresh_size), {1000, nullptr, 0, 0, 0});
      ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
      EXPECT_FALSE(end.written);
      EXPECT_EQ(end.error, "File too large");
      ExpectContent(old);
      EXPECT_EQ(Names(Folder()), Alone());
    }
}

TEST_F(InPlace, AWriteThatFailsPartWayPutsTheOldContentBack)
{
  // The limit falls once the file is emptied, as a disk fills up: the new
  // content stops part way, the old one, within the limit, goes back.
  const std::string old = Content("old", 3000);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TearDown();
    SetUp();
    const std::string path = Make(kind, old);
    const ChildEnd end = Run(path, Content("new", 6000), {0, "emptied", 4000, 0, 0});
    ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
    EXPECT_FALSE(end.written);
    EXPECT_EQ(end.error, "File too large");
    ExpectContent(old);
    EXPECT_EQ(Names(Folder()), Alone());
  }
}

TEST_F(InPlace, ARestoreThatFailsIsReportedAndTheBackupKept)
{
  const std::string old = Content("old", 3000);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TearDown();
    SetUp();
    const std::string path = Make(kind, old);
    const ChildEnd end = Run(path, Content("new", 6000), {0, "emptied", 1000, 0, 0});
    ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
    EXPECT_FALSE(end.written);
    const std::string said = "File too large; the old content could not be put back (File too large)";
    if (!kind.linked) {
      EXPECT_EQ(end.error, said);
      continue;
    }
    const std::vector<std::string> names = Names(dir_);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(end.error, said + ": it is kept in \"" + dir_ + "/" + names[0] + "\"");
    EXPECT_TRUE(Holds(Path(names[0]), old));
  }
}

// ----------------------------------------------------------------------------
// The real program under a file size limit.

class SizeLimitedProgram : public Program {
protected:
  void SetUp() override
  {
    Program::SetUp();
    ::mkdir(Path("tmp").c_str(), 0755);
  }

  // Runs the program in the test's folder, without a display and with its
  // temporary folder there too, under a file size limit of `limit` bytes
  // (0: none), as `ulimit -f` sets it; its lines and its exit status, 128 +
  // the signal that ended it.
  Outcome RunLimited(const std::vector<std::string>& args, rlim_t limit) const
  {
    Outcome run;
    int out[2];
    if (::pipe(out) != 0)
      return run;
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("TMPDIR", Path("tmp").c_str(), 1);
      if (limit) {
        const struct rlimit small = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      std::vector<std::string> words = {PELVANOR_BINARY};
      words.insert(words.end(), args.begin(), args.end());
      words.push_back("-noviewer");
      std::vector<char*> argv;
      for (std::string& w : words)
        argv.push_back(w.data());
      argv.push_back(nullptr);
      if (::chdir(dir_.c_str()) == 0)
        ::execv(PELVANOR_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
      printed.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.lines = Lines(printed);
    return run;
  }

  // The size of the file that `args` write without a limit; the file goes.
  size_t SizeWithoutLimit(const std::vector<std::string>& args, const std::string& file) const
  {
    const Outcome run = RunLimited(args, 0);
    EXPECT_EQ(run.lines.size(), 2u) << (run.lines.empty() ? "" : run.lines[0]);
    const size_t size = Read(file).size();
    ::unlink(Path(file).c_str());
    return size;
  }
};

const struct {
  const char* format;
  std::vector<std::string> args;
  const char* file;
} limited[] = {
    // Cairo's PostScript pages and dxflib's drawing go through files of
    // their own first, which the limit stops before the template's.
    {"PostScript pages", {"30", "20", "8", "30", "cone.ps", "-pieces"}, "cone.ps"},
    {"DXF", {"30", "20", "8", "30", "cone.dxf"}, "cone.dxf"},
    {"PDF", {"30", "20", "8", "30", "cone.pdf"}, "cone.pdf"},
    {"SVG", {"30", "20", "8", "30", "cone.svg"}, "cone.svg"},
};

TEST_F(SizeLimitedProgram, EndsWithTheErrorLineAndLeavesNoFile)
{
  for (const auto& c : limited) {
    SCOPED_TRACE(c.format);
    const size_t size = SizeWithoutLimit(c.args, c.file);
    ASSERT_GT(size, 4096u);
    const Outcome run = RunLimited(c.args, size / 2);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, std::vector<std::string>{"[ERROR] Cannot write the template to \"" +
                                                  std::string(c.file) + "\": File too large"});
    EXPECT_EQ(Entries(), std::vector<std::string>{"tmp"});
    EXPECT_EQ(Names(Path("tmp")), std::vector<std::string>{});
  }
}

TEST_F(SizeLimitedProgram, KeepsAHardLinkedFileLargerThanTheLimitWhole)
{
  // The file that was there is larger than the limit, and so is the new
  // one: no step of the rewrite may begin.
  for (const auto& c : limited) {
    SCOPED_TRACE(c.format);
    const size_t size = SizeWithoutLimit(c.args, c.file);
    const std::string old = Content("old", size);
    Write(c.file, old);
    ASSERT_EQ(::link(Path(c.file).c_str(), Path("other").c_str()), 0);
    const Outcome run = RunLimited(c.args, size / 2);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, std::vector<std::string>{"[ERROR] Cannot write the template to \"" +
                                                  std::string(c.file) + "\": File too large"});
    EXPECT_TRUE(Holds(Path(c.file), old));
    EXPECT_EQ(Entries(), (std::vector<std::string>{c.file, "other", "tmp"}));
    EXPECT_EQ(Names(Path("tmp")), std::vector<std::string>{});
    ::unlink(Path(c.file).c_str());
    ::unlink(Path("other").c_str());
  }
}

} // namespace
