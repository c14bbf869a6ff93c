// Reading and writing the text files and console output the tests look at.
#ifndef PELVANOR_TEST_TEXT_FILES_H
#define PELVANOR_TEST_TEXT_FILES_H

#include <fstream>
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

#endif
