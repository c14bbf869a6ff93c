/*
 * Collects a writer's output in memory and turns a failed allocation into a false return, so the
 * writer can stop.
 */
#include "ContentSink.h"

#include <new>

ContentSink StringSink(std::string& content)
{
  return [&content](const char* data, size_t size) {
    try {
      content.append(data, size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  };
}

bool WriteToString(const ContentWriter& write, std::string& content, std::string& error)
{
  std::string made;
  bool room = true;
  const ContentSink append = StringSink(made);
  const bool ok = write(
      [&](const char* data, size_t size) {
        // After one failed append, later parts are refused too, even if the writer ignores the
        // result.
        room = room && append(data, size);
        return room;
      },
      error);
  if (!room)
    error = "out of memory";
  content = ok && room ? std::move(made) : std::string();
  return ok && room;
}
