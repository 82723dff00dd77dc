// RemoteStore: one connection to the remote database, opened for a task and
// closed when the task is done. Everything is synchronous.
//
// Every exchange with the store has a deadline (StoreSettings::deadlineMs):
// connecting and every statement after it, together, never wait on the
// network past it, however slowly the server answers. Once it has passed,
// every further statement fails at once; BeginExchange gives a new exchange
// on the same connection (after the user has read a message, say).
//
// A connection that could not be opened behaves like an open one whose every
// statement fails: Execute gives false, StoreResult gives no result. The
// connection speaks GBK: values, column names and results are GBK bytes.
// Statements that carry values send them as bound parameters ("?" in the
// statement text), never spliced into the text.
#pragma once

#include <chrono>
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
    using Clock = std::chrono::steady_clock;

    RemoteStore();
    ~RemoteStore();
    RemoteStore(RemoteStore&&) noexcept;
    RemoteStore& operator=(RemoteStore&&) noexcept;
    RemoteStore(const RemoteStore&) = delete;
    RemoteStore& operator=(const RemoteStore&) = delete;

    // Closes any open connection, then connects; the exchange's deadline
    // starts now. False when the server cannot be reached, refuses or does
    // not answer in time; nothing is shown or logged.
    bool Connect(const StoreSettings& settings);
    bool IsOpen() const;

    // The statements from now on have a deadline of their own: the one of
    // the settings last connected with, or `deadlineMs` from now on.
    void BeginExchange();
    void BeginExchange(int deadlineMs);
    // True when the last Connect or statement failed because the exchange's
    // deadline passed.
    bool MissedDeadline() const;
    // Why the last Connect or statement failed, in the client library's
    // words (ASCII, never a password); empty after a success.
    const std::string& LastError() const;
    // The server's error number for the last failed statement (say 1146,
    // no such table); 0 after a success, or when the server did not answer.
    unsigned int LastServerError() const;
    // True when the last Connect reached the server and the server refused
    // the account: an unknown user, a wrong password, or no access to the
    // database.
    bool LoginRefused() const;
    // True when the last Connect reached a server that asked for a sign-in
    // method the program does not use: one that would show the password to
    // the server, or to whoever poses as it (the cleartext one, say).
    bool SignInRefused() const;

    // Runs one statement; a result set it yields is kept for StoreResult.
    bool Execute(std::string_view statement);
    // Runs a statement with one bound text parameter per "?" (none for {}),
    // prepared the first time the connection runs it and kept prepared
    // until the connection closes or the statement fails.
    bool Execute(std::string_view statement, std::initializer_list<std::string_view> values);

    // Hands over the whole result of the last statement, cursor on the first
    // row; no result when there is none.
    ResultSet StoreResult();

    void Close();

  private:
    struct Connection;
    void NoteFailure(Connection& connection);
    template <typename Call>
    bool Within(Call&& call);

    std::unique_ptr<Connection> connection_;
    ResultSet pending_;
    std::chrono::milliseconds deadline_{5000};
    bool missedDeadline_ = false;
    bool loginRefused_ = false;
    bool signInRefused_ = false;
    unsigned int lastServerError_ = 0;
    std::string lastError_;
};

}  // namespace kelvane::store
