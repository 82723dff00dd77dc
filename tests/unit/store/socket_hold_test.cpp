#include <gtest/gtest.h>

#include "store/socket_watch.h"
#include "unit/store/loopback.h"

namespace kelvane::store::testing {
namespace {

// The hold must reach the library's connection when the deadline passes,
// even once the library has closed its own handle, and never another
// connection that has been given the same handle value since.
TEST(SocketHold, ShutsDownTheConnectionItTookAndNoOther) {
    const Loopback first = Connect();
    ASSERT_TRUE(first.ok);
    SocketHold hold;
    hold.Take(first.client);
    CloseSocket(first.client);  // the library is done with its handle
    char byte = 0;
    // The hold's own handle keeps the connection...
    EXPECT_EQ(Receive(first.server, 300, byte), Arrival::kNothing);

    // ...while a new one may get the closed handle's value.
    const Loopback second = Connect();
    ASSERT_TRUE(second.ok);
    hold.ShutDown();
    EXPECT_EQ(Receive(first.server, 3000, byte), Arrival::kEnd);
    ASSERT_TRUE(SendByte(second.client, 'k'));
    EXPECT_EQ(Receive(second.server, 3000, byte), Arrival::kByte);
    EXPECT_EQ(byte, 'k');
    ASSERT_TRUE(SendByte(second.server, 'b'));
    EXPECT_EQ(Receive(second.client, 3000, byte), Arrival::kByte);

    CloseSocket(first.server);
    CloseSocket(second.client);
    CloseSocket(second.server);
}

}  // namespace
}  // namespace kelvane::store::testing
