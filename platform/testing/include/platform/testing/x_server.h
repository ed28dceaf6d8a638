#pragma once
// For tests that run under a virtual X server: a connection that keeps the server up (a
// server started per test process resets when its last client leaves, refusing connections
// meanwhile), so windows the test opens find it.

namespace platform::testing {

class XServerHold {
 public:
  // Waits up to three seconds for the server to accept a connection.
  XServerHold();
  ~XServerHold();
  XServerHold(const XServerHold&) = delete;
  XServerHold& operator=(const XServerHold&) = delete;
  bool connected() const { return display_ != nullptr; }

 private:
  void* display_ = nullptr;
};

}  // namespace platform::testing
