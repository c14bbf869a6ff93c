// Where a writer puts a file's content as it makes it, part by part, so that
// no writer needs to hold a whole file: a template of a thousand pages is
// written one page at a time.
#ifndef PELVANOR_CONTENT_SINK_H
#define PELVANOR_CONTENT_SINK_H

#include <cstddef>
#include <functional>
#include <string>

// Takes the next `size` bytes at `data`, after all it took before. Returns
// false once they could not be taken (a full disk, a size limit, no
// memory); the writer then stops, and the sink knows why.
using ContentSink = std::function<bool(const char* data, size_t size)>;

// Makes a file's content into `put`, whole and in order, and returns true;
// or returns false, with the reason in `error` when it is the writer's own
// (a sink that failed keeps its reason itself).
using ContentWriter = std::function<bool(const ContentSink& put, std::string& error)>;

// A sink that appends to `content`.
ContentSink StringSink(std::string& content);

// The whole content `write` makes, into `content`, replaced; false with the
// reason in `error` when it could not be made.
bool WriteToString(const ContentWriter& write, std::string& content, std::string& error);

#endif
