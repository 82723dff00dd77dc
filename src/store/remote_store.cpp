#include "store/remote_store.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "store/socket_watch.h"

namespace kelvane::store {

namespace {

void InitialiseClientLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
struct ResultFreer {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using StatementPtr = std::unique_ptr<MYSQL_STMT, StatementCloser>;
using ResultPtr = std::unique_ptr<MYSQL_RES, ResultFreer>;

std::vector<std::string> ColumnNames(MYSQL_RES* result) {
    std::vector<std::string> names;
    const unsigned int count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    for (unsigned int i = 0; i < count; ++i)
        names.emplace_back(fields[i].name, fields[i].name_length);
    return names;
}

bool FetchTextResult(MYSQL_RES* result, std::vector<ResultSet::Row>& rows) {
    const unsigned int count = mysql_num_fields(result);
    while (MYSQL_ROW values = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        if (lengths == nullptr) return false;
        ResultSet::Row row(count);
        for (unsigned int i = 0; i < count; ++i) {
            if (values[i] != nullptr) row[i].emplace(values[i], lengths[i]);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Fetches a prepared statement's rows with every column as text. Each column
// is first bound without a buffer to learn its length, then read whole.
bool FetchPreparedResult(MYSQL_STMT* statement, unsigned int count,
                         std::vector<ResultSet::Row>& rows) {
    if (mysql_stmt_store_result(statement) != 0) return false;
    std::vector<MYSQL_BIND> binds(count);
    std::vector<unsigned long> lengths(count);
    std::vector<my_bool> nulls(count);
    std::vector<my_bool> errors(count);
    for (unsigned int i = 0; i < count; ++i) {
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
        binds[i].error = &errors[i];
    }
    if (count > 0 && mysql_stmt_bind_result(statement, binds.data()) != 0) return false;
    for (;;) {
        const int status = mysql_stmt_fetch(statement);
        if (status == MYSQL_NO_DATA) return true;
        if (status != 0 && status != MYSQL_DATA_TRUNCATED) return false;
        ResultSet::Row row(count);
        for (unsigned int i = 0; i < count; ++i) {
            if (nulls[i]) continue;
            std::string value(lengths[i], '\0');
            if (!value.empty()) {
                MYSQL_BIND column{};
                unsigned long columnLength = 0;
                column.buffer_type = MYSQL_TYPE_STRING;
                column.buffer = value.data();
                column.buffer_length = value.size();
                column.length = &columnLength;
                if (mysql_stmt_fetch_column(statement, &column, i, 0) != 0) return false;
                value.resize(std::min<std::size_t>(columnLength, value.size()));
            }
            row[i] = std::move(value);
        }
        rows.push_back(std::move(row));
    }
}

// Binds `values` to the prepared `statement`, runs it and, when it yields
// rows, puts them in `result`; the statement can then run again.
bool RunPrepared(MYSQL_STMT* statement, std::initializer_list<std::string_view> values,
                 ResultSet& result) {
    if (mysql_stmt_param_count(statement) != values.size()) return false;
    std::vector<MYSQL_BIND> parameters(values.size());
    std::vector<unsigned long> lengths(values.size());
    std::size_t i = 0;
    for (std::string_view value : values) {
        lengths[i] = value.size();
        parameters[i] = MYSQL_BIND{};
        parameters[i].buffer_type = MYSQL_TYPE_STRING;
        parameters[i].buffer = const_cast<char*>(value.data());
        parameters[i].buffer_length = value.size();
        parameters[i].length = &lengths[i];
        ++i;
    }
    if (!parameters.empty() && mysql_stmt_bind_param(statement, parameters.data()) != 0) {
        return false;
    }
    if (mysql_stmt_execute(statement) != 0) return false;

    const ResultPtr metadata(mysql_stmt_result_metadata(statement));
    if (!metadata) return mysql_stmt_errno(statement) == 0;
    std::vector<ResultSet::Row> rows;
    const bool fetched = FetchPreparedResult(statement, mysql_num_fields(metadata.get()), rows);
    mysql_stmt_free_result(statement);
    if (!fetched) return false;
    result = ResultSet(ColumnNames(metadata.get()), std::move(rows));
    return true;
}

// An exchange with the store and its deadline. The client library waits for
// its socket through WaitWithinDeadline, which never waits past the deadline;
// where it reads without waiting through it (inside TLS), a DeadlineGuard
// shuts the socket down when the deadline passes.
struct Exchange {
    RemoteStore::Clock::time_point deadline;
    std::atomic<bool> expired{false};
    SocketHold socket;
};
// The exchange whose library calls run on this thread.
thread_local Exchange* tCurrentExchange = nullptr;

int WaitWithinDeadline(my_socket socket, my_bool isRead, int timeoutMs) {
    Exchange* exchange = tCurrentExchange;
    if (exchange == nullptr) return WaitForSocket(socket, isRead, timeoutMs);
    exchange->socket.Take(socket);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(exchange->deadline -
                                                                   RemoteStore::Clock::now());
    if (left.count() <= 0) {
        exchange->expired = true;
        errno = ETIMEDOUT;
        return 0;
    }
    const int leftMs = static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30));
    const int ready =
        WaitForSocket(socket, isRead, timeoutMs < 0 ? leftMs : std::min(timeoutMs, leftMs));
    if (ready == 0 && RemoteStore::Clock::now() >= exchange->deadline) exchange->expired = true;
    return ready;
}

// Makes `exchange` the current one for the library calls of a scope.
class ExchangeScope {
  public:
    explicit ExchangeScope(Exchange& exchange) : previous_(tCurrentExchange) {
        tCurrentExchange = &exchange;
    }
    ~ExchangeScope() { tCurrentExchange = previous_; }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

  private:
    Exchange* previous_;
};

// For the library calls of a scope: when the exchange's deadline passes
// before the scope ends, marks it expired and shuts its socket down, so that
// a read blocked inside the library returns.
class DeadlineGuard {
  public:
    explicit DeadlineGuard(Exchange& exchange)
        : watcher_([this, &exchange, deadline = exchange.deadline] {
              std::unique_lock lock(mutex_);
              if (ended_.wait_until(lock, deadline, [this] { return done_; })) return;
              exchange.expired = true;
              exchange.socket.ShutDown();
          }) {}
    ~DeadlineGuard() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        watcher_.join();
    }
    DeadlineGuard(const DeadlineGuard&) = delete;
    DeadlineGuard& operator=(const DeadlineGuard&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;  // last: it uses the members above
};

// The sign-in methods that never show the password to the server: challenge
// and response. caching_sha2_password answers a challenge too, but when the
// server has not cached the account it asks for the password itself (its
// full path), which the library then sends over TLS as it is, or encrypted
// with a key the server hands over; either reaches whoever poses as the
// server unless TLS has checked who it is. The library cannot be told to stop
// short of the full path, so that method is allowed under tls=required only.
constexpr const char* kChallengeResponsePlugins = "mysql_native_password,client_ed25519";
constexpr const char* kCheckedTlsPlugins =
    "mysql_native_password,client_ed25519,caching_sha2_password";

// The CA file as the client library opens it (with `char` file names, so in
// the ANSI code page on Windows). A name it cannot take names no file, and
// the connection then fails as for a missing file.
std::string CaFileName(const StoreSettings& settings) {
    std::string name = platform::NarrowFileName(platform::PathFromUtf8(settings.tlsCa));
    return name.empty() ? settings.tlsCa : name;
}

bool SetTls(MYSQL* handle, const StoreSettings& settings) {
    const my_bool on = 1;
    const my_bool off = 0;
    switch (settings.tls) {
        case TlsMode::kRequired:
            // No connection without TLS, and the server proves who it is.
            return mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on) == 0 &&
                   mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) == 0 &&
                   (settings.tlsCa.empty() ||
                    mysql_optionsv(handle, MYSQL_OPT_SSL_CA, CaFileName(settings).c_str()) == 0);
        case TlsMode::kPreferred:
            return mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on) == 0 &&
                   mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &off) == 0;
        case TlsMode::kOff:
            return mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &off) == 0 &&
                   mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &off) == 0;
    }
    return false;
}

// The server's answers that refuse the account itself, as opposed to a
// server that cannot be reached or fails on its own.
bool IsLoginRefusal(unsigned int error) {
    return error == ER_ACCESS_DENIED_ERROR || error == ER_DBACCESS_DENIED_ERROR ||
           error == ER_ACCESS_DENIED_NO_PASSWORD_ERROR;
}

// The library's answers when the server asks for a sign-in method that is
// not allowed, or that this build of the library does not have.
bool IsRefusedSignIn(unsigned int error) {
    return error == CR_PLUGIN_NOT_ALLOWED || error == CR_AUTH_PLUGIN_CANNOT_LOAD;
}

}  // namespace

struct RemoteStore::Connection {
    MYSQL* mysql = nullptr;
    Exchange exchange;
    // The statements with values prepared on this connection, by their text:
    // a connection kept from one refresh to the next prepares each once, and
    // the server parses it once.
    std::vector<std::pair<std::string, StatementPtr>> prepared;
    explicit Connection(MYSQL* handle) : mysql(handle) {}
    ~Connection() {
        // Saying goodbye is bounded by the same deadline; past it, the
        // socket is shut down first, so that nothing waits on it.
        if (exchange.expired || RemoteStore::Clock::now() >= exchange.deadline) {
            exchange.expired = true;
            exchange.socket.ShutDown();
        }
        const ExchangeScope scope(exchange);
        const DeadlineGuard guard(exchange);
        prepared.clear();
        mysql_close(mysql);
    }
    // The prepared form of `statement`, made on first use; null when the
    // server refuses it.
    MYSQL_STMT* Prepare(std::string_view statement) {
        if (MYSQL_STMT* kept = Find(statement)) return kept;
        StatementPtr handle(mysql_stmt_init(mysql));
        if (!handle) return nullptr;
        if (mysql_stmt_prepare(handle.get(), statement.data(), statement.size()) != 0) {
            NoteStatementError(handle.get());
            return nullptr;
        }
        prepared.emplace_back(std::string(statement), std::move(handle));
        return prepared.back().second.get();
    }
    MYSQL_STMT* Find(std::string_view statement) const {
        for (const auto& [text, handle] : prepared) {
            if (text == statement) return handle.get();
        }
        return nullptr;
    }
    // Forgets a prepared statement that failed, its error noted: the next
    // use prepares it again.
    void Forget(MYSQL_STMT* statement) {
        NoteStatementError(statement);
        std::erase_if(prepared, [&](const auto& entry) { return entry.second.get() == statement; });
    }
    // The error of the statement that failed last, kept past its closing;
    // 0 when the last failure was the connection's own.
    void NoteStatementError(MYSQL_STMT* statement) {
        statementErrno = mysql_stmt_errno(statement);
        statementError = mysql_stmt_error(statement);
    }
    unsigned int statementErrno = 0;
    std::string statementError;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

RemoteStore::RemoteStore() = default;
RemoteStore::~RemoteStore() = default;
RemoteStore::RemoteStore(RemoteStore&&) noexcept = default;
RemoteStore& RemoteStore::operator=(RemoteStore&&) noexcept = default;

bool RemoteStore::Connect(const StoreSettings& settings) {
    Close();
    missedDeadline_ = false;
    loginRefused_ = false;
    signInRefused_ = false;
    lastServerError_ = 0;
    lastError_.clear();
    if (settings.host.empty()) {
        lastError_ = "no store host is set";
        return false;
    }
    InitialiseClientLibrary();
    MYSQL* handle = mysql_init(nullptr);
    if (handle == nullptr) {
        lastError_ = "the client library could not start a connection";
        return false;
    }
    auto connection = std::make_unique<Connection>(handle);
    deadline_ = std::chrono::milliseconds(std::max(1, settings.deadlineMs));
    connection->exchange.deadline = Clock::now() + deadline_;

    // The library's own time-outs apply to each wait; the exchange's deadline,
    // enforced by WaitWithinDeadline, bounds them all together.
    const unsigned int timeoutSeconds =
        static_cast<unsigned int>((std::max(1, settings.deadlineMs) + 999) / 1000);
    const unsigned int noLocalFiles = 0;
    mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeoutSeconds);
    mysql_optionsv(handle, MYSQL_OPT_READ_TIMEOUT, &timeoutSeconds);
    mysql_optionsv(handle, MYSQL_OPT_WRITE_TIMEOUT, &timeoutSeconds);
    mysql_optionsv(handle, MARIADB_OPT_IO_WAIT, &WaitWithinDeadline);
    mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    // The client library must know the connection is GBK, or its own
    // handling of values would follow another character set than the server.
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "gbk");
    // Only sign-ins that keep the password from a server that is not checked:
    // one, or one posing as it, that asks for the password itself
    // (cleartext, dialog) is refused.
    const my_bool noCleartext = 0;
    mysql_optionsv(handle, MYSQL_ENABLE_CLEARTEXT_PLUGIN, &noCleartext);
    mysql_optionsv(
        handle, MARIADB_OPT_RESTRICTED_AUTH,
        settings.tls == TlsMode::kRequired ? kCheckedTlsPlugins : kChallengeResponsePlugins);
    if (!SetTls(handle, settings)) {
        lastError_ = "the TLS settings could not be applied";
        return false;
    }

    {
        const ExchangeScope scope(connection->exchange);
        const DeadlineGuard guard(connection->exchange);
        if (mysql_real_connect(handle, settings.host.c_str(), settings.user.c_str(),
                               settings.password.c_str(), settings.database.c_str(),
                               static_cast<unsigned int>(settings.port), nullptr, 0) == nullptr) {
            NoteFailure(*connection);
            loginRefused_ = !missedDeadline_ && IsLoginRefusal(mysql_errno(handle));
            signInRefused_ = !missedDeadline_ && IsRefusedSignIn(mysql_errno(handle));
            return false;
        }
    }
    connection->exchange.socket.Take(mysql_get_socket(handle));
    connection_ = std::move(connection);
    return true;
}

bool RemoteStore::IsOpen() const {
    return connection_ != nullptr;
}

void RemoteStore::BeginExchange(int deadlineMs) {
    deadline_ = std::chrono::milliseconds(std::max(1, deadlineMs));
    BeginExchange();
}

void RemoteStore::BeginExchange() {
    missedDeadline_ = false;
    if (!connection_) return;
    connection_->exchange.deadline = Clock::now() + deadline_;
    connection_->exchange.expired = false;
}

bool RemoteStore::LoginRefused() const {
    return loginRefused_;
}

bool RemoteStore::SignInRefused() const {
    return signInRefused_;
}

bool RemoteStore::MissedDeadline() const {
    return missedDeadline_;
}

const std::string& RemoteStore::LastError() const {
    return lastError_;
}

unsigned int RemoteStore::LastServerError() const {
    return lastServerError_;
}

void RemoteStore::NoteFailure(Connection& connection) {
    missedDeadline_ = connection.exchange.expired;
    const bool ofStatement = connection.statementErrno != 0;
    lastServerError_ = missedDeadline_ ? 0
                       : ofStatement   ? connection.statementErrno
                                       : mysql_errno(connection.mysql);
    lastError_ = missedDeadline_ ? "the store did not answer within " +
                                       std::to_string(deadline_.count()) + " ms"
                 : ofStatement ? connection.statementError
                               : std::string(mysql_error(connection.mysql));
}

// Runs `call` (a library call on the connection) within the exchange's
// deadline; false, with the reason noted, when it fails.
template <typename Call>
bool RemoteStore::Within(Call&& call) {
    if (!IsOpen()) return false;
    Exchange& exchange = connection_->exchange;
    if (exchange.expired || Clock::now() >= exchange.deadline) {
        exchange.expired = true;
        NoteFailure(*connection_);
        return false;
    }
    const ExchangeScope scope(exchange);
    const DeadlineGuard guard(exchange);
    connection_->statementErrno = 0;
    if (call(connection_->mysql)) {
        missedDeadline_ = false;
        lastServerError_ = 0;
        lastError_.clear();
        return true;
    }
    NoteFailure(*connection_);
    return false;
}

bool RemoteStore::Execute(std::string_view statement) {
    pending_.Free();
    return Within([&](MYSQL* mysql) {
        if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) return false;
        if (mysql_field_count(mysql) == 0) return true;
        const ResultPtr result(mysql_store_result(mysql));
        if (!result) return false;
        std::vector<ResultSet::Row> rows;
        if (!FetchTextResult(result.get(), rows)) return false;
        pending_ = ResultSet(ColumnNames(result.get()), std::move(rows));
        return true;
    });
}

bool RemoteStore::Execute(std::string_view statement,
                          std::initializer_list<std::string_view> values) {
    pending_.Free();
    return Within([&](MYSQL*) {
        Connection& connection = *connection_;
        // One kept from before may have been made stale by a change of its
        // table (a migration while copies run): it is prepared anew, once.
        bool kept = connection.Find(statement) != nullptr;
        for (;;) {
            MYSQL_STMT* prepared = connection.Prepare(statement);
            if (prepared == nullptr) return false;
            if (RunPrepared(prepared, values, pending_)) return true;
            connection.Forget(prepared);
            const bool stale = connection.statementErrno == CR_NEW_STMT_METADATA ||
                               connection.statementErrno == ER_NEED_REPREPARE;
            if (!stale || !kept) return false;
            kept = false;
        }
    });
}

ResultSet RemoteStore::StoreResult() {
    ResultSet result = std::move(pending_);
    pending_.Free();
    return result;
}

void RemoteStore::Close() {
    pending_.Free();
    connection_.reset();
}

}  // namespace kelvane::store
