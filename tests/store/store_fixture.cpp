#include "store_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "text/gbk.h"

namespace kelvane::store::testing {

namespace {

StoreSettings ReadAccount(const char* fileName) {
    const Settings settings = LoadSettings(ServerFolder() / fileName, nullptr);
    return settings.store;
}

}  // namespace

std::filesystem::path ServerFolder() {
    return KELVANE_STORE_TEST_DIR;
}

bool RunSqlFile(RemoteStore& connection, const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    const std::string gbk = text::Gbk(content.str());
    if (gbk.empty()) return false;
    const auto run = [&](const std::string& statement) {
        return statement.find_first_not_of(" \n") == std::string::npos ||
               connection.Execute(statement);
    };
    // As the command-line client reads it: "DELIMITER x" lines change what
    // ends a statement, "--" lines are comments.
    std::string delimiter = ";";
    std::string statement;
    std::istringstream lines(gbk);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.rfind("--", 0) == 0) continue;
        if (line.rfind("DELIMITER ", 0) == 0) {
            delimiter = line.substr(10);
            continue;
        }
        if (line.size() >= delimiter.size() &&
            line.compare(line.size() - delimiter.size(), delimiter.size(), delimiter) == 0) {
            statement += line.substr(0, line.size() - delimiter.size());
            if (!run(statement)) return false;
            statement.clear();
        } else {
            statement += line + "\n";
        }
    }
    return run(statement);
}

bool RunMigrations(RemoteStore& connection) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(KELVANE_SOURCE_DIR) / "sql" / "migrations")) {
        if (entry.path().extension() == ".sql") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (!RunSqlFile(connection, file)) return false;
    }
    return !files.empty();
}

void StoreTest::SetUp() {
    admin_ = ReadAccount("admin.ini");
    client_ = ReadAccount("client.ini");
    ASSERT_FALSE(admin_.password.empty()) << "no store under " << ServerFolder();

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    database_ = std::string("t_") + info->test_suite_name() + "_" + info->name();
    for (char& c : database_) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    database_ = database_.substr(0, 64);

    RemoteStore setup;
    ASSERT_TRUE(setup.Connect(admin_));
    ASSERT_TRUE(setup.Execute("DROP DATABASE IF EXISTS " + database_));
    ASSERT_TRUE(setup.Execute("CREATE DATABASE " + database_ +
                              " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"));
    setup.Close();

    admin_.database = database_;
    client_.database = database_;
    ASSERT_TRUE(adminConnection_.Connect(admin_));
    const std::filesystem::path sql = std::filesystem::path(KELVANE_SOURCE_DIR) / "sql";
    ASSERT_TRUE(RunSqlFile(adminConnection_, sql / "schema.sql"));
    ASSERT_TRUE(RunSqlFile(adminConnection_, sql / "grants.sql"));
    if (migrated_) {
        ASSERT_TRUE(RunMigrations(adminConnection_));
    }
    ASSERT_TRUE(RunSqlFile(adminConnection_, sql / "seed.sql"));
}

void StoreTest::TearDown() {
    if (adminConnection_.IsOpen()) adminConnection_.Execute("DROP DATABASE " + database_);
    adminConnection_.Close();
}

void StoreTest::Admin(const std::string& statement) {
    // Each statement is an exchange of its own: a test may take longer than one.
    adminConnection_.BeginExchange();
    ASSERT_TRUE(adminConnection_.Execute(text::Gbk(statement)))
        << statement << ": " << adminConnection_.LastError();
}

std::int32_t StoreTest::AdminCount(const std::string& query) {
    adminConnection_.BeginExchange();
    adminConnection_.Execute(text::Gbk(query));
    return adminConnection_.StoreResult().RowCount();
}

std::string StoreTest::AdminValue(const std::string& query) {
    adminConnection_.BeginExchange();
    adminConnection_.Execute(text::Gbk(query));
    ResultSet result = adminConnection_.StoreResult();
    if (result.RowCount() == 0) return "(none)";
    std::string value = "(no column v)";
    result.ReadField("v", value);
    return text::Utf8(value);
}

}  // namespace kelvane::store::testing
