// Tests against the local store that the CTest fixture brings up. Each test
// gets a database of its own with the tables and the client account's grants,
// and talks to it as the client account, as the program does; the
// administrator prepares and inspects rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/remote_store.h"
#include "store/store_settings.h"

namespace kelvane::store::testing {

std::filesystem::path ServerFolder();

// Runs the statements of an SQL file (UTF-8, statements ending in ";" at a
// line end) on `connection`.
bool RunSqlFile(RemoteStore& connection, const std::filesystem::path& file);
// Runs sql/migrations/*.sql in name order; false when one fails.
bool RunMigrations(RemoteStore& connection);

class StoreTest : public ::testing::Test {
  protected:
    // Unmigrated: the tables as sql/schema.sql and sql/grants.sql make
    // them, as a store deployed before the migrations has them.
    explicit StoreTest(bool migrated = true) : migrated_(migrated) {}

    void SetUp() override;
    void TearDown() override;

    // Administrator statements on the test's database; texts are UTF-8.
    void Admin(const std::string& statement);
    std::int32_t AdminCount(const std::string& query);
    // The one value of a query, as UTF-8; "(none)" without a row.
    std::string AdminValue(const std::string& query);

    StoreSettings client_;  // the client account, on the test's database
    StoreSettings admin_;
    std::string database_;

  private:
    bool migrated_;
    RemoteStore adminConnection_;
};

}  // namespace kelvane::store::testing
