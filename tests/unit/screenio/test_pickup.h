// A shared pickup block of the test's own, so tests never touch the user's
// real block: a unique object name, removed when the guard goes.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace dovrin::testing {

class TestPickupName {
 public:
  TestPickupName() {
    static std::atomic<int> sequence{0};
    name_ = "/dovrin-test-pickup-" + std::to_string(getpid()) + "-" + std::to_string(sequence++);
    shm_unlink(name_.c_str());
  }
  ~TestPickupName() { shm_unlink(name_.c_str()); }
  TestPickupName(const TestPickupName&) = delete;
  TestPickupName& operator=(const TestPickupName&) = delete;

  const char* c_str() const { return name_.c_str(); }
  std::string Path() const { return "/dev/shm" + name_; }

 private:
  std::string name_;
};

}  // namespace dovrin::testing
