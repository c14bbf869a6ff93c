// Writing a whole output file so that a failure never leaves half of it.
#ifndef PELVANOR_REPLACE_FILE_H
#define PELVANOR_REPLACE_FILE_H

#include <string>

#include "ContentSink.h"

// Puts `content` into the file that `path` names. Input: `path`, followed
// through any symbolic links to the file they end at; `content`, the whole
// file. Writers of one existing file, in this run or in others, take turns
// (an exclusive flock on it for the whole write), so the file is always
// one writer's whole content. A regular file is replaced by a complete new
// one beside it, with the old one's permission bits (and owner and group
// where allowed). One with other hard links, or in a folder that cannot
// take the new file, is rewritten in place: its old content is first copied
// to a file beside it (where the folder takes one) and kept in memory, and
// put back should the rewrite fail or be interrupted by SIGINT, SIGTERM or
// SIGHUP, which wait meanwhile; content that would pass the file size limit
// is refused before the file is touched. A name that is not a regular file
// (a device, a pipe) is written into, never replaced. A file that nobody
// may write is refused. Output: true once all is written; otherwise false,
// the reason in `error` (and that the old content could not be put back,
// and where its copy is, should that happen), an earlier file as it was and
// no other file left behind, even when the run is ended by SIGINT, SIGTERM
// or SIGHUP meanwhile. A file size limit fails the write ("File too large")
// instead of ending the run.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error);

// The same, with the content made by `write` as it goes into the file, so
// that it is never held whole: into the new file beside the old one, or
// into a device or pipe. Only a file rewritten in place has its content
// made whole first, since the old one must be put back should the new one
// fail part way. Its writer runs once at most, while the file is locked;
// its own reason for failing is the reason given, a write that failed
// gives the write's. A device or pipe keeps what reached it before a
// failure, as it would of any write that fails part way.
bool ReplaceFileWith(const std::string& path, const ContentWriter& write, std::string& error);

// For tests that end a run at a chosen moment: `hook`, unless null (as it
// is from the start), is called with the name of each step of a rewrite in
// place once it is done: "backed up" (the old content is safe, the file
// still whole), "emptied" (the file is empty) and "written" (the file holds
// the new content, or as much of it as could be written).
void SetRewriteStepHook(void (*hook)(const char* step));

#endif
