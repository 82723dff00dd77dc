// RemoteStore: one connection to the remote database, opened for a task and
// closed when the task is done. Everything is synchronous.
//
// A connection that could not be opened behaves like an open one whose every
// statement fails: Execute gives false, StoreResult gives no result. The
// connection speaks GBK: values, column names and results are GBK bytes.
// Statements that carry values send them as bound parameters ("?" in the
// statement text), never spliced into the text.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/result_set.h"
#include "store/store_settings.h"

namespace kelvane::store {

class RemoteStore {
  public:
    RemoteStore();
    ~RemoteStore();
    RemoteStore(RemoteStore&&) noexcept;
    RemoteStore& operator=(RemoteStore&&) noexcept;
    RemoteStore(const RemoteStore&) = delete;
    RemoteStore& operator=(const RemoteStore&) = delete;

    // Closes any open connection, then connects. False when the server cannot
    // be reached or refuses; nothing is shown or logged.
    bool Connect(const StoreSettings& settings);
    bool IsOpen() const;

    // Runs one statement; a result set it yields is kept for StoreResult.
    bool Execute(std::string_view statement);
    // Runs a statement with one bound text parameter per "?".
    bool Execute(std::string_view statement, std::initializer_list<std::string_view> values);

    // Hands over the whole result of the last statement, cursor on the first
    // row; no result when there is none.
    ResultSet StoreResult();

    void Close();

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    ResultSet pending_;
};

}  // namespace kelvane::store
