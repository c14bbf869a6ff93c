// The facts and pages of a design made on a thread of their own, so that
// a key never waits for them: the window asks, goes on, and takes the
// answer once it is there. The strip is shared read-only; an answer for a
// design the window has left is the window's to drop.
#ifndef PELVANOR_FACTS_WORKER_H
#define PELVANOR_FACTS_WORKER_H

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Design.h"
#include "Facts.h"
#include "PagePictures.h"
#include "Strip.h"
#include "texture_image.h"

struct FactsRequest {
  Design design;
  std::shared_ptr<const Strip> strip;       // built from `design`, never changed while shared
  std::shared_ptr<const DesignFacts> facts; // of `design` already: then only the picture is made
  int page = -1;                            // the printed page to draw (from 0), -1 for none
  bool keep_pages = false;                  // the answer's facts keep their sheets' pages
};

struct FactsAnswer {
  Design design;
  std::shared_ptr<const DesignFacts> facts;
  int page = -1;                                         // the page drawn, -1 for none
  std::shared_ptr<const meshview::TextureImage> picture; // at PagePictureScale; null without a page
};

// The design's picture as its pages print it, read for one design and
// kept while pages of that design are drawn.
struct PageArtCache {
  Design design;
  std::shared_ptr<const TemplatePicture> art; // null: none, or it cannot be used
  bool read = false;
};

// Inputs: `request`, and `cache` (may be null) of the picture read for an
// earlier request. Output: its answer: the facts (made, or the request's
// own) and the picture of its page when it asks for one that is printed,
// the design's picture on its pieces; the facts made let their pages go
// unless the request keeps them.
FactsAnswer AnswerFacts(const FactsRequest& request, PageArtCache* cache = nullptr);

// One thread that answers the latest request. Not copyable; the thread
// starts with the first request and is joined when the worker goes.
class FactsWorker {
public:
  FactsWorker() = default;
  ~FactsWorker();
  FactsWorker(const FactsWorker&) = delete;
  FactsWorker& operator=(const FactsWorker&) = delete;

  // Called on the worker's thread after each answer, to wake whoever
  // takes it; set it before the first request.
  void SetReady(std::function<void()> ready);

  // Asks for `request`, in place of any request not yet begun.
  void Ask(FactsRequest request);

  // Output: the latest answer since the last Take, if there is one.
  bool Take(FactsAnswer& answer);

  // Whether a request waits or is being answered.
  bool Busy() const;

  // Waits until no request waits nor is being answered.
  void Wait() const;

private:
  void Run();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::function<void()> ready_;
  std::unique_ptr<FactsRequest> waiting_;
  std::unique_ptr<FactsAnswer> answered_;
  bool working_ = false;
  bool stopping_ = false;
  std::thread thread_;
  PageArtCache art_; // the worker thread's own
};

#endif
