#include "store_fixture.h"

#include <fstream>
#include <sstream>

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
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = gbk.find(";\n", start);
        const std::string statement =
            gbk.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (statement.find_first_not_of(" \n") != std::string::npos &&
            !connection.Execute(statement)) {
            return false;
        }
        if (end == std::string::npos) return true;
        start = end + 2;
    }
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
    ASSERT_TRUE(RunSqlFile(adminConnection_, sql / "seed.sql"));
}

void StoreTest::TearDown() {
    if (adminConnection_.IsOpen()) adminConnection_.Execute("DROP DATABASE " + database_);
    adminConnection_.Close();
}

void StoreTest::Admin(const std::string& statement) {
    ASSERT_TRUE(adminConnection_.Execute(text::Gbk(statement))) << statement;
}

std::int32_t StoreTest::AdminCount(const std::string& query) {
    adminConnection_.Execute(text::Gbk(query));
    return adminConnection_.StoreResult().RowCount();
}

std::string StoreTest::AdminValue(const std::string& query) {
    adminConnection_.Execute(text::Gbk(query));
    ResultSet result = adminConnection_.StoreResult();
    if (result.RowCount() == 0) return "(none)";
    std::string value = "(no column v)";
    result.ReadField("v", value);
    return text::Utf8(value);
}

}  // namespace kelvane::store::testing
