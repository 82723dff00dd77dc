// The duties that tie the program to its store: the version gate with the
// usage registry at start, the online counter every 12 s, and the offline
// mark on the way out. Each call waits for the store, but never past the
// deadline of an exchange (StoreSettings::deadlineMs); what they need of the
// windows goes through DutyWindows. The caller chooses the thread: the
// program runs the gate before its windows show and the others on workers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/remote_store.h"
#include "store/store_settings.h"

namespace kelvane::store {

inline constexpr std::string_view kProgramEdition = "3.3";

struct UserInfo {
    std::string macText;
    std::int32_t userCount = 0;
    std::string usageText;  // "助手被使用：" + userCount + "人次"
};

// What the duties ask of the windows. Texts are GBK.
class DutyWindows {
  public:
    virtual ~DutyWindows() = default;
    // A task-modal box with an OK button; returns once it is closed.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // Opens an http or https link with the desktop's default handler.
    virtual void OpenLink(const std::string& link) = 0;
    // Ends the program with this exit code; need not return.
    virtual void EndProgram(int exitCode) = 0;
    virtual void SetLabelText(const std::string& labelName, const std::string& text) = 0;
};

enum class GateOutcome {
    kNone = 0,
    kPassed,          // editions agree; the machine is registered and online
    kEditionDiffers,  // message shown, link opened, program ended
    kUnreachable,     // no connection; message shown, program ended
};

// The version gate and usage registry on `storeConnection`, which is closed
// afterwards. `macText` and `dateText` name this machine and today.
GateOutcome RunVersionGate(RemoteStore& storeConnection, const StoreSettings& settings,
                           const std::string& macText, const std::string& dateText,
                           UserInfo& userInfo, DutyWindows& windows);
// The same for the first network adapter and today's local date.
GateOutcome RunVersionGate(RemoteStore& storeConnection, const StoreSettings& settings,
                           UserInfo& userInfo, DutyWindows& windows);

// On a connection of its own, marks this machine (`macText`) seen, so that it
// stays online, then counts the machines online and shows the count on
// `标签14`; 0 when the store cannot be reached. When the store does not
// answer within the deadline the label is left as it was: no value.
std::optional<std::int32_t> UpdateOnlineCounter(const StoreSettings& settings,
                                                const std::string& macText, DutyWindows& windows);
// How often a running copy marks itself seen: the sweep takes out the rows
// not seen for four minutes (sql/migrations/), so a mark every two minutes,
// sent with the first refresh due after them, leaves room for nine
// refreshes in a row that miss their deadline. The marks are a running
// copy's one write: the longer the period, the less they cost the server.
inline constexpr std::chrono::seconds kSeenMarkPeriod{120};

// What a copy keeps from one refresh to the next: a connection to the
// primary for its seen mark, one to a replica (StoreSettings::readHosts)
// for the count, and when it last marked itself seen.
struct RefreshConnections {
    RemoteStore primary;
    RemoteStore replica;
    // When the last seen mark that the primary took was sent; none before
    // the first, and after the primary's connection had to be opened anew.
    std::optional<RemoteStore::Clock::time_point> markedAt;
};

// The same on what `kept` holds: most refreshes are the count alone, on a
// connection already open, and every two minutes the seen mark goes first
// (kSeenMarkPeriod; a mark that failed is sent again at the next refresh).
// A connection that is not open, or that the server has let go, is opened
// within the same deadline; one that failed is closed. The count comes from
// a replica when readHosts names any that answers, else from the primary.
// A machine whose row another copy marked offline (machines without an
// adapter share one) counts again from this copy's next mark.
std::optional<std::int32_t> UpdateOnlineCounter(RefreshConnections& kept,
                                                const StoreSettings& settings,
                                                const std::string& macText, DutyWindows& windows);

// Marks this machine offline on a connection of its own. Changes nothing and
// returns when the store cannot be reached or misses the deadline.
void MarkOffline(const StoreSettings& settings, const std::string& macText);

// True for an http:// or https:// link (scheme in any case) without blanks or
// control characters: the only links the gate will open.
bool IsWebLink(std::string_view link);

}  // namespace kelvane::store
