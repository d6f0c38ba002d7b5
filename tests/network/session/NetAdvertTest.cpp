// The session's settings file: the shipped one, a missing one, and bad addresses in it.
#include <fstream>

#include <gtest/gtest.h>

#include "../NetTestSupport.h"
#include "common/TempDir.h"
#include "network/session/LanSession.h"
#include "network/session/NetAdvert.h"

using namespace DREV;

namespace {

// Checks how NetAdvertSettings::Load fills in the session's addresses and ports, and what a
// LanSession does with addresses that cannot be parsed. The first two tests call Load directly and
// compare the fields afterwards. The last one writes a file into a temporary directory, hands its
// path to the LanSession constructor and looks for the complaints in the log.
TEST(NetAdvert, ShippedSettingsBroadcastToEveryone) {
  NetAdvertSettings s;
  ASSERT_TRUE(s.Load(std::string(DREV_SOURCE_DIR) + "/data/Data/NetAd.xml"));
  EXPECT_EQ(s.BroadcastAddress, "255.255.255.255");
  EXPECT_EQ(s.LocalAddress, "");
  EXPECT_EQ(s.UDPPort, 5551);
  EXPECT_EQ(s.TCPPort, 5552);
  EXPECT_EQ(s.AdvertPort, 5550);
}

TEST(NetAdvert, MissingFileKeepsTheDefaults) {
  NetAdvertSettings s;
  EXPECT_FALSE(s.Load("no/such/NetAd.xml"));
  EXPECT_EQ(s.BroadcastAddress, "255.255.255.255");
  EXPECT_EQ(s.UDPPort, 5551);
}

TEST(NetAdvert, BadAddressesAreReported) {
  drevtest::TempDir dir;
  std::string path = dir.File("NetAd.xml");
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
                      << "\t\t<string name=\"ServerName\">Bad</string>\n"
                      << "\t\t<string name=\"BroadcastAddress\">not an address</string>\n"
                      << "\t\t<string name=\"LocalAddress\">127.0.0.300</string>\n"
                      << "\t\t<int name=\"AdvertPort\">" << nettest::FreePort() << "</int>\n"
                      << "\t\t<int name=\"UDPPort\">" << nettest::FreePort() << "</int>\n"
                      << "\t\t<int name=\"TCPPort\">" << nettest::FreePort() << "</int>\n"
                      << "\t</serializable>\n</Stream>";
  // Taken before the session exists, because the constructor itself logs the complaints; entries
  // older than the mark do not count.
  uint32_t mark = nettest::LogMark();
  NetworkDrev drev;
  LanSession session(&drev, path);
  EXPECT_TRUE(nettest::LoggedSince(mark, "Bad BroadcastAddress"));
  EXPECT_TRUE(nettest::LoggedSince(mark, "Bad LocalAddress"));
  // The octet 300 is out of range, so no local address is set, yet the session still attaches
  // itself to the drev.
  EXPECT_EQ(drev.GetLocalAddress(), 0u);
  EXPECT_EQ(drev.GetSession(), &session);
}

}  // namespace
