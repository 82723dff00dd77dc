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

class StoreTest : public ::testing::Test {
  protected:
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
    RemoteStore adminConnection_;
};

}  // namespace kelvane::store::testing
