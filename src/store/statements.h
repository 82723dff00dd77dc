// Every statement the program sends to the store. Values travel as bound
// parameters ("?"), in the order the comments give.
#pragma once

#include <string_view>

namespace kelvane::store::statements {

// 1. The published edition: read `Edition` and `download`.
inline constexpr std::string_view kSelectEdition = "select * from gengxing where ID=3";
// 2. This machine's rows: read `MAC`. Parameter: macText.
inline constexpr std::string_view kSelectMachine = "select * from yonghu where MAC=?";
// 3. Every machine: the row count is the number of users.
inline constexpr std::string_view kSelectUsers = "select on1 from yonghu";
// 4. Known machine is online. Parameter: macText.
inline constexpr std::string_view kMarkOnline = "update yonghu set on1=1 where MAC=?";
// 5. Known machine started today. Parameters: date text, macText.
inline constexpr std::string_view kSetStartDate = "update yonghu set sj=? where MAC=?";
// 6. New machine. Parameters: macText, digest text, date text.
inline constexpr std::string_view kInsertMachine =
    "insert into yonghu (MAC, MD5, on1, sj) values (?, ?, 1, ?)";
// 7. Chinese column names and values arrive as GBK.
inline constexpr std::string_view kSetNamesGbk = "SET NAMES 'GBK'";
// 8. The shared line-ups.
inline constexpr std::string_view kSelectLineups = "select * from lineup";
// 9. Machines online: the row count.
inline constexpr std::string_view kSelectOnline = "select on1 from yonghu where on1=1";
// 10. This machine left. Parameter: macText.
inline constexpr std::string_view kMarkOffline = "update yonghu set on1=0 where MAC=?";

// The counts the server keeps (sql/migrations/): one row each, however many
// machines there are. A store without them answers 3 and 9 instead. The
// hint asks a MariaDB server whose query cache is on demand
// (query_cache_type=DEMAND) to answer from its cache, which a change of the
// counts empties; other servers read it as a comment.
// Every machine: read `machines`.
inline constexpr std::string_view kSelectMachineCount =
    "select /*M! SQL_CACHE */ machines from yonghu_counts where id=1";
// Machines online: read `online`.
inline constexpr std::string_view kSelectOnlineCount =
    "select /*M! SQL_CACHE */ online from yonghu_counts where id=1";
// This machine still runs. Parameter: macText. A copy sends it every two
// minutes, not at every refresh (kSeenMarkPeriod): its `seen` is then at
// most about 132 s old (two minutes and one period), well inside the
// sweep's four minutes, and the refreshes between are the count alone.
inline constexpr std::string_view kMarkSeen =
    "update yonghu set on1=1, seen=utc_timestamp() where MAC=?";

}  // namespace kelvane::store::statements
