// A long text made in numbered pieces on several threads and handed out in order, for writers
// whose pieces depend only on their own part of the data: the bytes are those of making the pieces
// one after the other, whatever the number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace formats {

class OrderedPieces {
 public:
  // make(worker, piece, out) appends piece `piece` (0 .. count-1) to `out`; `worker` (0 .. threads-1)
  // names the thread, for per-thread caches. With one thread the pieces are made by next() itself.
  using Make = std::function<void(int worker, std::size_t piece, std::string& out)>;
  OrderedPieces(std::size_t count, int threads, Make make)
      : count_(count), make_(std::move(make)), workers_(threads > 1 && count > 1 ? threads : 0) {
    // A few pieces beyond one per thread, so that no thread waits on the writing of the oldest: the
    // fewer buffers, the fewer fresh pages to touch.
    slots_.resize(workers_ > 0 ? std::size_t(workers_) + 2 : 1);
    for (int w = 0; w < workers_; ++w) pool_.emplace_back([this, w] { work(w); });
  }
  OrderedPieces(const OrderedPieces&) = delete;
  OrderedPieces& operator=(const OrderedPieces&) = delete;
  ~OrderedPieces() { stop(); }

  // The next piece's text (valid until the following call); empty after the last.
  std::string_view next() {
    if (handed_ >= count_) return {};
    Slot& s = slots_[handed_ % slots_.size()];
    if (workers_ == 0) {
      s.text.clear();
      make_(0, handed_, s.text);
    } else {
      std::unique_lock l(mu_);
      taken_ = handed_;  // the piece handed out before is done with: its slot is free
      cv_.notify_all();
      cv_.wait(l, [&] { return s.piece == handed_; });
    }
    ++handed_;
    return s.text;
  }

  // No further pieces: the threads end once their current piece is made.
  void stop() {
    {
      std::lock_guard l(mu_);
      stopped_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : pool_) t.join();
    pool_.clear();
  }

 private:
  struct Slot {
    std::string text;
    std::size_t piece = std::size_t(-1);
  };

  void work(int w) {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock l(mu_);
        cv_.wait(l, [&] { return stopped_ || claimed_ >= count_ || claimed_ < taken_ + slots_.size(); });
        if (stopped_ || claimed_ >= count_) return;
        i = claimed_++;
      }
      // Free: the piece that held this slot before (i - slots) has been handed out and left.
      Slot& s = slots_[i % slots_.size()];
      s.text.clear();
      make_(w, i, s.text);
      {
        std::lock_guard l(mu_);
        s.piece = i;
      }
      cv_.notify_all();
    }
  }

  const std::size_t count_;
  Make make_;
  const int workers_;
  std::vector<Slot> slots_;
  std::vector<std::thread> pool_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t claimed_ = 0;  // pieces given to the threads
  std::size_t taken_ = 0;    // pieces whose slots may be made again
  std::size_t handed_ = 0;   // pieces handed out by next()
  bool stopped_ = false;
};

}  // namespace formats
