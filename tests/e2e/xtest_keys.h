// Keys and clicks through XTest on the test display, as a player's keyboard would send
// them. Xlib stays inside xtest_keys.cpp (its macros clash with Qt and gtest).
#pragma once

#include <string>

namespace kelvane::testing {

class XTestKeys {
  public:
    explicit XTestKeys(const std::string& displayName);
    ~XTestKeys();
    XTestKeys(const XTestKeys&) = delete;
    XTestKeys& operator=(const XTestKeys&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // `keysymName` as X names it ("F5").
    void Send(const char* keysymName, bool down);
    // A left click at screen (x, y).
    void Click(int x, int y);

  private:
    void* display_ = nullptr;
};

}  // namespace kelvane::testing
