// Writing a whole output file so that a failure never leaves half of it.
#ifndef PELVANOR_REPLACE_FILE_H
#define PELVANOR_REPLACE_FILE_H

#include <string>

// Puts `content` into the file that `path` names. Input: `path`, followed
// through any symbolic links to the file they end at; `content`, the whole
// file. A regular file is replaced by a complete new one beside it, with the
// old one's permission bits (and owner and group where allowed); one with
// other hard links, or in a folder that cannot take the new file, is
// rewritten in place and put back as it was should that fail. A name that
// is not a regular file (a device, a pipe) is written into, never replaced.
// A file that nobody may write is refused. Output: true once all is
// written; otherwise false, the reason in `error`, an earlier file as it
// was and no other file left behind, even when the run is ended by SIGINT,
// SIGTERM or SIGHUP meanwhile.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error);

#endif
