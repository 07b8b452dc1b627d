#include "server/designer_queue.h"

bool DesignerQueue::Push(Job job) {
  {
    std::lock_guard lock(FMutex);
    if (FStopped) return false;
    FJobs.push_back(std::move(job));
  }
  FArrived.notify_one();
  return true;
}

std::optional<DesignerQueue::Job> DesignerQueue::Take(Clock::time_point deadline) {
  std::unique_lock lock(FMutex);
  FArrived.wait_until(lock, deadline, [this] { return FStopped || !FJobs.empty(); });
  if (FStopped || FJobs.empty()) return std::nullopt;
  Job job = std::move(FJobs.front());
  FJobs.pop_front();
  return job;
}

std::optional<DesignerQueue::Job> DesignerQueue::TryTake() { return Take(Clock::time_point::min()); }

void DesignerQueue::Stop() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(FMutex);
    FStopped = true;
    dropped.swap(FJobs);
  }
  FArrived.notify_all();
  // Dropped outside the lock: a job's destructor may answer a waiting thread.
}

bool DesignerQueue::Stopped() const {
  std::lock_guard lock(FMutex);
  return FStopped;
}
