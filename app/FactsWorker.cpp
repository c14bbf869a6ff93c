#include "FactsWorker.h"

#include <malloc.h>
#include <utility>

#include "PagePicture.h"

namespace {

// The picture `facts`' pages print, from `cache` when it was read for the
// same design; null when the design has none or it cannot be used.
std::shared_ptr<const TemplatePicture> PageArt(const DesignFacts& facts, const Strip& strip,
                                               PageArtCache* cache)
{
  if (cache && cache->read && SameDesign(cache->design, facts.design))
    return cache->art;
  // The picture of a design left behind is of no use: only its memory is.
  if (cache)
    *cache = PageArtCache();
  if (facts.design.image.empty() || !facts.cutout.empty())
    return nullptr;
  auto art = std::make_shared<TemplatePicture>();
  std::shared_ptr<const TemplatePicture> usable;
  // A picture that cannot be used shows none, as the window's strip does.
  if (!LoadTemplatePicture(facts.design, strip, &facts.sheets, *art))
    usable = std::move(art);
  if (cache) {
    cache->design = facts.design;
    cache->art = usable;
    cache->read = true;
  }
  return usable;
}

} // namespace

FactsAnswer AnswerFacts(const FactsRequest& request, PageArtCache* cache)
{
  FactsAnswer answer;
  answer.design = request.design;
  std::shared_ptr<DesignFacts> made;
  if (!request.facts)
    made = std::make_shared<DesignFacts>(MakeDesignFacts(request.design, *request.strip));
  const DesignFacts& facts = made ? *made : *request.facts;
  if (request.page >= 0 && request.page < PrintedPageCount(facts) &&
      (facts.pages_kept || !facts.cutout.empty())) {
    const Eigen::Vector2d size = PrintedPageSize(facts);
    auto picture = std::make_shared<meshview::TextureImage>();
    const std::shared_ptr<const TemplatePicture> art = PageArt(facts, *request.strip, cache);
    DrawPagePicture(facts, request.page, PagePictureScale(size.x(), size.y()), art.get(), *picture);
    answer.page = request.page;
    answer.picture = std::move(picture);
  }
  if (made && !request.keep_pages)
    LetPagesGo(*made);
  answer.facts = made ? std::shared_ptr<const DesignFacts>(std::move(made)) : request.facts;
  return answer;
}

FactsWorker::~FactsWorker()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

void FactsWorker::SetReady(std::function<void()> ready)
{
  std::lock_guard<std::mutex> lock(mutex_);
  ready_ = std::move(ready);
}

void FactsWorker::Ask(FactsRequest request)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A request not yet begun is for a design already left: it goes, and
    // with it its share of the strip.
    waiting_ = std::make_unique<FactsRequest>(std::move(request));
    if (!thread_.joinable())
      thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

bool FactsWorker::Take(FactsAnswer& answer)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!answered_)
    return false;
  answer = std::move(*answered_);
  answered_.reset();
  return true;
}

bool FactsWorker::Busy() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_ || working_;
}

void FactsWorker::Wait() const
{
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !waiting_ && !working_; });
}

void FactsWorker::Run()
{
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || waiting_; });
    if (stopping_)
      return;
    std::unique_ptr<FactsRequest> request = std::move(waiting_);
    working_ = true;
    lock.unlock();
    auto answer = std::make_unique<FactsAnswer>(AnswerFacts(*request, &art_));
    // The strip is shared no longer than its answer needs it.
    request.reset();
    // The sheets of a long strip come and go in this thread's own heap,
    // which would otherwise keep their pages: the next facts, made beside
    // the window's next strip, would pile on top of them.
    malloc_trim(0);
    lock.lock();
    answered_ = std::move(answer);
    working_ = false;
    const std::function<void()> ready = ready_;
    lock.unlock();
    changed_.notify_all();
    if (ready)
      ready();
    lock.lock();
  }
}
