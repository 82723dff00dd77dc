#include "store/remote_store.h"

#include <mysql.h>

#include <algorithm>
#include <mutex>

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

}  // namespace

struct RemoteStore::Connection {
    MYSQL* mysql = nullptr;
    explicit Connection(MYSQL* handle) : mysql(handle) {}
    ~Connection() { mysql_close(mysql); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

RemoteStore::RemoteStore() = default;
RemoteStore::~RemoteStore() = default;
RemoteStore::RemoteStore(RemoteStore&&) noexcept = default;
RemoteStore& RemoteStore::operator=(RemoteStore&&) noexcept = default;

bool RemoteStore::Connect(const StoreSettings& settings) {
    Close();
    if (settings.host.empty()) return false;
    InitialiseClientLibrary();
    MYSQL* handle = mysql_init(nullptr);
    if (handle == nullptr) return false;
    auto connection = std::make_unique<Connection>(handle);

    const unsigned int timeoutSeconds =
        static_cast<unsigned int>(std::max(1, settings.timeoutSeconds));
    const unsigned int noLocalFiles = 0;
    mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeoutSeconds);
    mysql_optionsv(handle, MYSQL_OPT_READ_TIMEOUT, &timeoutSeconds);
    mysql_optionsv(handle, MYSQL_OPT_WRITE_TIMEOUT, &timeoutSeconds);
    mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    // The client library must know the connection is GBK, or its own
    // handling of values would follow another character set than the server.
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "gbk");

    if (mysql_real_connect(handle, settings.host.c_str(), settings.user.c_str(),
                           settings.password.c_str(), settings.database.c_str(),
                           static_cast<unsigned int>(settings.port), nullptr, 0) == nullptr) {
        return false;
    }
    connection_ = std::move(connection);
    return true;
}

bool RemoteStore::IsOpen() const {
    return connection_ != nullptr;
}

bool RemoteStore::Execute(std::string_view statement) {
    pending_.Free();
    if (!IsOpen()) return false;
    MYSQL* mysql = connection_->mysql;
    if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) return false;
    if (mysql_field_count(mysql) == 0) return true;
    const ResultPtr result(mysql_store_result(mysql));
    if (!result) return false;
    std::vector<ResultSet::Row> rows;
    if (!FetchTextResult(result.get(), rows)) return false;
    pending_ = ResultSet(ColumnNames(result.get()), std::move(rows));
    return true;
}

bool RemoteStore::Execute(std::string_view statement,
                          std::initializer_list<std::string_view> values) {
    pending_.Free();
    if (!IsOpen()) return false;
    const StatementPtr prepared(mysql_stmt_init(connection_->mysql));
    if (!prepared) return false;
    if (mysql_stmt_prepare(prepared.get(), statement.data(), statement.size()) != 0) return false;
    if (mysql_stmt_param_count(prepared.get()) != values.size()) return false;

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
    if (!parameters.empty() && mysql_stmt_bind_param(prepared.get(), parameters.data()) != 0) {
        return false;
    }
    if (mysql_stmt_execute(prepared.get()) != 0) return false;

    const ResultPtr metadata(mysql_stmt_result_metadata(prepared.get()));
    if (!metadata) return mysql_stmt_errno(prepared.get()) == 0;
    std::vector<ResultSet::Row> rows;
    if (!FetchPreparedResult(prepared.get(), mysql_num_fields(metadata.get()), rows)) return false;
    pending_ = ResultSet(ColumnNames(metadata.get()), std::move(rows));
    return true;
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
