/*
 * Checks that launching with no display to connect to returns false before the init callback runs,
 * with a single error line on standard output and nothing on standard error.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Viewer.h"

namespace {

// Unsets an environment variable for the lifetime of the object.
class UnsetEnv {
public:
  explicit UnsetEnv(const char* name) : name_(name)
  {
    // Copied before the unset, since the pointer from getenv need not stay valid after it.
    if (const char* value = std::getenv(name))
      saved_ = value;
    unsetenv(name);
  }
  ~UnsetEnv()
  {
    // A variable that was not set before stays unset, which an empty string could not express.
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
  }
  UnsetEnv(const UnsetEnv&) = delete;
  UnsetEnv& operator=(const UnsetEnv&) = delete;

private:
  // Only the pointer is kept, so the name must outlive the object, as a literal does.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Launch, WithoutADisplayPrintsOneErrorLineAndReturnsFalse)
{
  UnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  meshview::Viewer viewer;
  bool init_called = false;
  viewer.callback_init = [&](meshview::Viewer&) { return init_called = true; };

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool result = viewer.launch();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(result);
  EXPECT_FALSE(init_called);
  EXPECT_EQ(out.rfind("[ERROR] ", 0), 0u) << out;
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line: " << out;
  EXPECT_EQ(err, "");
}

} // namespace
