#include "SmallStackThread.h"

#include <cassert>
#include <system_error>

SmallStackThread& SmallStackThread::operator=(SmallStackThread&& other) noexcept
{
  if (this != &other) {
    if (started_)
      std::terminate();
    id_ = other.id_;
    started_ = other.started_;
    other.started_ = false;
  }
  return *this;
}

SmallStackThread::~SmallStackThread()
{
  if (started_)
    std::terminate();
}

void SmallStackThread::Start(void* (*call)(void*), void* run)
{
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error == 0) {
    // Should the size be refused, the default stands.
    pthread_attr_setstacksize(&attributes, kThreadStack);
    error = pthread_create(&id_, &attributes, call, run);
    pthread_attr_destroy(&attributes);
  }
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "pthread_create");
  started_ = true;
}

void SmallStackThread::join()
{
  assert(started_);
  const int error = pthread_join(id_, nullptr);
  assert(error == 0);
  (void)error;
  started_ = false;
}
