// A file size limit (`ulimit -f`) fails a write instead of ending the run.
#ifndef PELVANOR_SIZE_LIMIT_H
#define PELVANOR_SIZE_LIMIT_H

#include <functional>

// Runs `write`, which writes files (the output, or a library's own
// temporary file), and returns what it returns. A write past the file size
// limit raises SIGXFSZ, which would end the run without a word; for the
// time of `write` it is caught instead, so that the write fails with EFBIG.
// Output: `reached`, whether that happened, which a library that hides the
// reason of a failed write cannot tell; false too when the caller has a
// handler of its own for the signal, which stays. For the main thread,
// which writes every file.
bool WriteWithinSizeLimit(const std::function<bool()>& write, bool& reached);

#endif
