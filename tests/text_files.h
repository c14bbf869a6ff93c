// Reading and writing the text files and console output the tests look at.
#ifndef PELVANOR_TEST_TEXT_FILES_H
#define PELVANOR_TEST_TEXT_FILES_H

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// `text` split at line feeds, without them.
inline std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& content)
{
  std::ofstream(path, std::ios::binary) << content;
}

// A fresh folder under /tmp for each test, removed with all in it afterwards.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char name[] = "/tmp/pelvanor-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    for (dirent* e; d && (e = ::readdir(d));)
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    if (d)
      ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
};

#endif
