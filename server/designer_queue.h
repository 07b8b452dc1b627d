#pragma once
// The one way into the designer thread: the server's threads push jobs, the designer thread takes
// them in the order they came and runs them. Nothing but a job touches the platform.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class DesignerQueue {
 public:
  using Job = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  // False, and the job is dropped, once the queue has stopped.
  bool Push(Job job);
  // Takes the next job, waiting until one comes, the deadline passes or the queue stops.
  std::optional<Job> Take(Clock::time_point deadline);
  // Takes the next job if one waits.
  std::optional<Job> TryTake();
  // From now on nothing is taken or accepted; the jobs still waiting are dropped (a job that
  // promised an answer then breaks its promise).
  void Stop();
  bool Stopped() const;

 private:
  mutable std::mutex FMutex;
  std::condition_variable FArrived;
  std::deque<Job> FJobs;
  bool FStopped = false;
};
