/*
 * Schedules HTTP requests. addOperation puts each one in a waiting list with its priority and the
 * requests it must wait for. pump moves ready requests into the running list, up to
 * maxConcurrentOperationCount, and starts them. Requests report back through a Relay that holds
 * the queue only weakly, and their operation_finished_ callback takes them out of the running list
 * and pumps again. The queue also sums sent and received bytes against expected totals for two
 * progress delegates and passes events on to delegate. The mutex guards both lists and the
 * suspended flag; requests are started and cancelled only after it is released.
 */
#include "net/NetworkQueue.h"

#include <algorithm>

namespace net {

// What a request holds as its queue: it passes events on to the queue while the queue
// lives, so a request outliving its queue calls nothing that is gone.
class NetworkQueue::Relay : public HTTPRequestDelegate, public ProgressDelegate {
 public:
  explicit Relay(std::weak_ptr<NetworkQueue> queue) : queue_(std::move(queue)) {}
  void requestStarted(HTTPRequest& r) override {
    if (auto q = queue_.lock()) q->requestStarted(r);
  }
  void requestDidReceiveResponseHeaders(HTTPRequest& r, const HeaderList& h) override {
    if (auto q = queue_.lock()) q->requestDidReceiveResponseHeaders(r, h);
  }
  void requestWillRedirectToURL(HTTPRequest& r, const Url& url) override {
    if (auto q = queue_.lock()) q->requestWillRedirectToURL(r, url);
  }
  void requestFinished(HTTPRequest& r) override {
    if (auto q = queue_.lock()) q->requestFinished(r);
  }
  void requestFailed(HTTPRequest& r) override {
    if (auto q = queue_.lock()) q->requestFailed(r);
  }
  void requestDidReceiveBytes(HTTPRequest& r, std::int64_t amount) override {
    if (auto q = queue_.lock()) q->requestDidReceiveBytes(r, amount);
  }
  void requestDidSendBytes(HTTPRequest& r, std::int64_t amount) override {
    if (auto q = queue_.lock()) q->requestDidSendBytes(r, amount);
  }
  void requestIncrementDownloadSizeBy(HTTPRequest& r, std::int64_t amount) override {
    if (auto q = queue_.lock()) q->requestIncrementDownloadSizeBy(r, amount);
  }
  void requestIncrementUploadSizeBy(HTTPRequest& r, std::int64_t amount) override {
    if (auto q = queue_.lock()) q->requestIncrementUploadSizeBy(r, amount);
  }
  // Once the queue is gone, the request is told that nobody handles redirects or authentication.
  bool respondsToWillRedirect() const override {
    auto q = queue_.lock();
    return q && q->respondsToWillRedirect();
  }
  bool respondsToAuthenticationNeeded() const override {
    auto q = queue_.lock();
    return q && q->respondsToAuthenticationNeeded();
  }
  void authenticationNeededForRequest(HTTPRequest& r) override {
    if (auto q = queue_.lock()) q->authenticationNeededForRequest(r);
  }
  bool respondsToProxyAuthenticationNeeded() const override {
    auto q = queue_.lock();
    return q && q->respondsToProxyAuthenticationNeeded();
  }
  void proxyAuthenticationNeededForRequest(HTTPRequest& r) override {
    if (auto q = queue_.lock()) q->proxyAuthenticationNeededForRequest(r);
  }

 private:
  std::weak_ptr<NetworkQueue> queue_;
};

NetworkQueue::NetworkQueue() = default;

std::shared_ptr<NetworkQueue> NetworkQueue::queue() {
  // The queue is built with new and only then given its relay, because the relay needs a weak
  // pointer, which exists only once a shared_ptr owns the queue. A queue not made here has no
  // weak_from_this for addToPlatformQueue, so its finished requests would never leave the running
  // list.
  std::shared_ptr<NetworkQueue> made(new NetworkQueue);
  made->relay_ = std::make_shared<Relay>(made);
  return made;
}

NetworkQueue::~NetworkQueue() {
  // Requests still here no longer report to a queue that is gone; those not started never
  // will be.
  std::vector<RequestPtr> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests are moved out under the lock and detached after it. Waiting ones never start, since
    // nothing pumps them any more.
    for (Entry& e : waiting_) left.push_back(std::move(e.request));
    for (RequestPtr& r : running_) left.push_back(std::move(r));
    waiting_.clear();
    running_.clear();
  }
  for (const RequestPtr& r : left) {
    r->setQueue(nullptr);
    // operation_finished_ is cleared under the same request lock that addToPlatformQueue holds
    // when it sets it.
    std::lock_guard<std::recursive_mutex> lock(r->cancelled_lock_);
    r->operation_finished_ = nullptr;
  }
}

void NetworkQueue::setSuspended(bool suspended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = suspended;
  }
  // Clearing the flag starts waiting requests at once. Setting it only stops new starts; running
  // requests go on.
  pump();
}

bool NetworkQueue::isSuspended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return suspended_;
}

int NetworkQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(waiting_.size() + running_.size());
}

void NetworkQueue::reset() {
  cancelAllOperations();
  delegate = nullptr;
  upload_progress_delegate_ = nullptr;
  download_progress_delegate_ = nullptr;
  requestDidStartSelector = nullptr;
  requestDidReceiveResponseHeadersSelector = nullptr;
  requestDidFailSelector = nullptr;
  requestDidFinishSelector = nullptr;
  queueDidFinishSelector = nullptr;
  // The queue ends suspended, so requests added after reset wait for setSuspended(false).
  setSuspended(true);
}

void NetworkQueue::cancelAllOperations() {
  // The progress totals start over, but requests_count_ is not touched here.
  bytes_uploaded_ = 0;
  total_to_upload_ = 0;
  bytes_downloaded_ = 0;
  total_to_download_ = 0;
  std::vector<RequestPtr> cancelling;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Waiting requests leave the queue now; each still tells its cancellation.
    for (Entry& e : waiting_) cancelling.push_back(std::move(e.request));
    waiting_.clear();
    // Running requests are only copied: each stays in running_ until its operation_finished_
    // removes it.
    cancelling.insert(cancelling.end(), running_.begin(), running_.end());
  }
  // cancel runs after the mutex is released. A request that reports straight back into
  // operationFinished or pump, both of which take that mutex, therefore does not block on it.
  for (const RequestPtr& r : cancelling) r->cancel();
}

void NetworkQueue::setUploadProgressDelegate(ProgressDelegate* d) {
  upload_progress_delegate_ = d;
  resetProgressDelegate(d);
}

void NetworkQueue::setDownloadProgressDelegate(ProgressDelegate* d) {
  download_progress_delegate_ = d;
  resetProgressDelegate(d);
}

void NetworkQueue::resetProgressDelegate(ProgressDelegate* d) {
  if (!d) return;
  // The delegate restarts at 0 out of 1; a null delegate is left alone.
  d->setMaxValue(1.0);
  HTTPRequest::updateProgressIndicator(d, 0, 1);
}

void NetworkQueue::addOperation(const std::shared_ptr<QueueOperation>&) {
  // Only HTTPRequest objects may be queued; any other operation is refused with this exception.
  throw NetworkQueueException("AttemptToAddInvalidRequest",
                              "Attempted to add an object that was not an HTTPRequest to an NetworkQueue");
}

void NetworkQueue::addOperation(const RequestPtr& request) {
  if (!request) {
    throw NetworkQueueException("AttemptToAddInvalidRequest",
                                "Attempted to add an object that was not an HTTPRequest to an NetworkQueue");
  }
  // requestFinished and requestFailed count this down and report the queue finished when it
  // reaches zero.
  ++requests_count_;
  std::vector<std::weak_ptr<HTTPRequest>> dependencies;
  if (showAccurateProgress) {
    {
      std::lock_guard<std::recursive_mutex> lock(request->cancelled_lock_);
      // The body is built now, under the request's lock, so that postLength is known for the
      // upload total.
      request->buildPostBody();
    }
    // Only a GET added while the queue is suspended gets a HEAD request first. The GET lists that
    // HEAD as a dependency, so pump holds the GET back until the HEAD has finished or no longer
    // exists.
    if (request->requestMethod() == "GET" && isSuspended()) {
      // The sizes are learnt up front by a HEAD request run before it.
      RequestPtr head = request->HEADRequest();
      addHEADOperation(head);
      dependencies.push_back(head);
      if (request->shouldResetDownloadProgress) {
        resetProgressDelegate(download_progress_delegate_);
        request->shouldResetDownloadProgress = false;
      }
    }
    total_to_upload_ += request->postLength;
  } else {
    // Without accurate progress, each request adds one unit to both totals.
    total_to_download_ += 1;
    total_to_upload_ += 1;
  }
  if (request->shouldResetUploadProgress) {
    resetProgressDelegate(upload_progress_delegate_);
    request->shouldResetUploadProgress = false;
  }
  // The request takes the queue's progress mode as it is at the time the request is added.
  request->showAccurateProgress = showAccurateProgress;
  addToPlatformQueue(request, std::move(dependencies));
}

void NetworkQueue::addHEADOperation(const RequestPtr& request) {
  if (!request) return;
  request->setRequestMethod("HEAD");
  // Priority 10 makes pump choose the HEAD before any ready request of lower priority.
  request->queuePriority = 10;
  request->showAccurateProgress = true;
  addToPlatformQueue(request, {});
}

void NetworkQueue::addToPlatformQueue(const RequestPtr& request, std::vector<std::weak_ptr<HTTPRequest>> dependencies) {
  request->setQueue(relay_);
  {
    std::weak_ptr<NetworkQueue> weak = weak_from_this();
    std::lock_guard<std::recursive_mutex> lock(request->cancelled_lock_);
    request->operation_finished_ = [weak](HTTPRequest& r) {
      if (auto q = weak.lock()) q->operationFinished(r);
    };
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The priority is read once, here; changing queuePriority later does not move a waiting
    // request.
    waiting_.push_back({request, std::move(dependencies), request->queuePriority});
  }
  pump();
}

void NetworkQueue::operationFinished(HTTPRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removal is by pointer identity, and a request not in running_ changes nothing. pump then
    // fills the freed slot.
    std::erase_if(running_, [&](const RequestPtr& r) { return r.get() == &request; });
  }
  pump();
}

void NetworkQueue::pump() {
  std::vector<RequestPtr> starting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (suspended_) return;
    while (static_cast<int>(running_.size()) < maxConcurrentOperationCount) {
      // The ready request of the highest priority, the earliest added among equals.
      auto best = waiting_.end();
      for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        const bool ready =
            std::all_of(it->dependencies.begin(), it->dependencies.end(), [](const std::weak_ptr<HTTPRequest>& d) {
              RequestPtr dep = d.lock();
              // A dependency counts as met once it has finished or has been destroyed.
              return !dep || dep->isFinished();
            });
        // The strict > keeps the earliest of equal priorities. Take waiting A(0), B(10, waiting on
        // an unfinished HEAD) and C(10): B is not ready, so C starts, and then A if a slot
        // remains.
        if (ready && (best == waiting_.end() || it->priority > best->priority)) best = it;
      }
      if (best == waiting_.end()) break;
      running_.push_back(best->request);
      starting.push_back(best->request);
      waiting_.erase(best);
    }
  }
  // Requests start outside the lock, since start may report back through the relay into this
  // queue.
  for (const RequestPtr& r : starting) r->start();
}

std::shared_ptr<NetworkQueue> NetworkQueue::copy() const {
  // The copy shares delegate, the callbacks, the settings and userInfo, but takes no requests,
  // progress counters or suspension.
  std::shared_ptr<NetworkQueue> c = queue();
  c->delegate = delegate;
  c->requestDidStartSelector = requestDidStartSelector;
  c->requestDidReceiveResponseHeadersSelector = requestDidReceiveResponseHeadersSelector;
  c->requestWillRedirectSelector = requestWillRedirectSelector;
  c->requestDidFinishSelector = requestDidFinishSelector;
  c->requestDidFailSelector = requestDidFailSelector;
  c->queueDidFinishSelector = queueDidFinishSelector;
  c->upload_progress_delegate_ = upload_progress_delegate_;
  c->download_progress_delegate_ = download_progress_delegate_;
  c->shouldCancelAllRequestsOnFailure = shouldCancelAllRequestsOnFailure;
  c->showAccurateProgress = showAccurateProgress;
  c->userInfo = userInfo;
  c->maxConcurrentOperationCount = maxConcurrentOperationCount;
  return c;
}

// ---- what the requests tell ----

void NetworkQueue::requestStarted(HTTPRequest& request) {
  if (delegate && requestDidStartSelector) (delegate->*requestDidStartSelector)(request);
}

void NetworkQueue::requestDidReceiveResponseHeaders(HTTPRequest& request, const HeaderList& headers) {
  if (delegate && requestDidReceiveResponseHeadersSelector) {
    (delegate->*requestDidReceiveResponseHeadersSelector)(request, headers);
  }
}

void NetworkQueue::requestWillRedirectToURL(HTTPRequest& request, const Url& url) {
  if (delegate && requestWillRedirectSelector) (delegate->*requestWillRedirectSelector)(request, url);
}

bool NetworkQueue::respondsToWillRedirect() const { return delegate && requestWillRedirectSelector; }

bool NetworkQueue::respondsToAuthenticationNeeded() const {
  return delegate && delegate->respondsToAuthenticationNeeded();
}

bool NetworkQueue::respondsToProxyAuthenticationNeeded() const {
  return delegate && delegate->respondsToProxyAuthenticationNeeded();
}

void NetworkQueue::authenticationNeededForRequest(HTTPRequest& request) {
  if (respondsToAuthenticationNeeded()) delegate->authenticationNeededForRequest(request);
}

void NetworkQueue::proxyAuthenticationNeededForRequest(HTTPRequest& request) {
  if (respondsToProxyAuthenticationNeeded()) delegate->proxyAuthenticationNeededForRequest(request);
}

void NetworkQueue::requestFinished(HTTPRequest& request) {
  // The count falls before the delegate hears of this request, so for the last request
  // queueDidFinishSelector fires after requestDidFinishSelector.
  const int left = --requests_count_;
  if (delegate && requestDidFinishSelector) (delegate->*requestDidFinishSelector)(request);
  if (left == 0 && delegate && queueDidFinishSelector) (delegate->*queueDidFinishSelector)(*this);
}

void NetworkQueue::requestFailed(HTTPRequest& request) {
  const int left = --requests_count_;
  if (delegate && requestDidFailSelector) (delegate->*requestDidFailSelector)(request);
  if (left == 0 && delegate && queueDidFinishSelector) (delegate->*queueDidFinishSelector)(*this);
  // Take three requests added, then one fails: left is 2, so with shouldCancelAllRequestsOnFailure
  // the other two are cancelled. If the last remaining request fails, nothing is left to cancel.
  if (shouldCancelAllRequestsOnFailure && left > 0) cancelAllOperations();
}

void NetworkQueue::requestDidReceiveBytes(HTTPRequest&, std::int64_t amount) {
  // Each received amount adds to the queue-wide sum, which is shown against total_to_download_ as
  // it stands at that moment.
  bytes_downloaded_ += static_cast<std::uint64_t>(amount);
  HTTPRequest::updateProgressIndicator(download_progress_delegate_, bytes_downloaded_, total_to_download_);
}

void NetworkQueue::requestDidSendBytes(HTTPRequest&, std::int64_t amount) {
  bytes_uploaded_ += static_cast<std::uint64_t>(amount);
  HTTPRequest::updateProgressIndicator(upload_progress_delegate_, bytes_uploaded_, total_to_upload_);
}

void NetworkQueue::requestIncrementDownloadSizeBy(HTTPRequest&, std::int64_t amount) {
  // The totals grow as requests learn their sizes. A negative amount, once converted to unsigned,
  // lowers the total by wrap-around modulo 2^64.
  total_to_download_ += static_cast<std::uint64_t>(amount);
}

void NetworkQueue::requestIncrementUploadSizeBy(HTTPRequest&, std::int64_t amount) {
  total_to_upload_ += static_cast<std::uint64_t>(amount);
}

}  // namespace net
