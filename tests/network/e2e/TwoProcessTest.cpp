// Two processes on loopback: one serves a LAN session, the other finds it by its advert on
// 127.255.255.255 and joins; both logs record the connection, the remote "Game" call and the
// replicated object.
#include <spawn.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "common/TempDir.h"
#include "platform/net/Sockets.h"

// Starts the peer program twice, gives each process its own temporary folder with a settings file,
// and judges the run by exit codes and log text. The settings must be written before the processes
// start, and the logs are read only after both have ended. The declaration below lets posix_spawn
// hand this process's environment to the children.
extern char** environ;

namespace {

// Binds a UDP socket to port 0 so the system picks a number, then tries the same number for TCP
// while the UDP socket still holds it. Returns 0 if TCP cannot have it, which the test's first
// assertion catches.
int FreePort() {
  plat::SocketHandle s = plat::OpenSocket(false);
  plat::NetAddress a;
  plat::ParseAddress("127.0.0.1", 0, &a);
  plat::BindSocket(s, a);
  plat::LocalAddress(s, &a);
  int port = plat::HostPort(a);
  plat::SocketHandle t = plat::OpenSocket(true);
  bool tcpFree = plat::BindSocket(t, a);
  plat::CloseSocket(t);
  plat::CloseSocket(s);
  return tcpFree ? port : 0;
}

// Both peers get the same three ports and differ only in LocalAddress. The UDP port has to match,
// because a client ignores adverts of a server on another one.
void WriteSettings(const std::string& path, const std::string& local, int udp, int tcp, int advert) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
      << "\t\t<string name=\"ServerName\">Two Process Test</string>\n"
      << "\t\t<string name=\"BroadcastAddress\">127.255.255.255</string>\n"
      << "\t\t<string name=\"LocalAddress\">" << local << "</string>\n"
      << "\t\t<int name=\"AdvertPort\">" << advert << "</int>\n"
      << "\t\t<int name=\"UDPPort\">" << udp << "</int>\n"
      << "\t\t<int name=\"TCPPort\">" << tcp << "</int>\n"
      << "\t</serializable>\n</Stream>";
}

pid_t Start(const char* role, const std::string& folder) {
  std::string program = DREV_NET_PEER;
  // The peer's own time limit; it also bounds how long Finish can block on a running peer.
  std::string seconds = "30";
  // The argument list must end with a null pointer. With the program name it makes the argc of 4
  // that the peer insists on.
  char* args[] = {program.data(), const_cast<char*>(role), const_cast<char*>(folder.c_str()), seconds.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) return -1;
  return pid;
}

// Folds both kinds of ending into one number: a normal exit gives its code, a death by signal the
// negated signal, such as -6 for SIGABRT. Either way only 0 means success.
int Finish(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TwoProcesses, ClientFindsServerJoinsCallsAndReplicates) {
  int udp = FreePort(), tcp = FreePort(), advert = FreePort();
  ASSERT_TRUE(udp > 0 && tcp > 0 && advert > 0);
  drevtest::TempDir serverDir, clientDir;
  WriteSettings(serverDir.File("NetAd.xml"), "127.0.0.1", udp, tcp, advert);
  WriteSettings(clientDir.File("NetAd.xml"), "127.0.0.2", udp, tcp, advert);
  pid_t server = Start("serve", serverDir.Path());
  ASSERT_GT(server, 0);
  pid_t client = Start("join", clientDir.Path());
  ASSERT_GT(client, 0);
  // Waiting for both also reaps them, and the logs are complete only once the processes have
  // ended.
  int clientCode = Finish(client);
  int serverCode = Finish(server);
  std::string serverLog = Read(serverDir.File("NetLog.xml"));
  std::string clientLog = Read(clientDir.File("NetLog.xml"));
  EXPECT_EQ(serverCode, 0) << serverLog;
  EXPECT_EQ(clientCode, 0) << clientLog;
  for (const char* line : {"Game: NewConnection", "Game: Hello", "Sent object state 1234"}) {
    EXPECT_NE(serverLog.find(line), std::string::npos) << line << "\n" << serverLog;
  }
  // In "GotConnectionInfo 1 0" the first number is the client's own ID and the second the
  // server's.
  for (const char* line :
       {"Game: NowConnected", "Game: GotConnectionInfo 1 0", "Game: Hello", "Replicated object value 1234"}) {
    EXPECT_NE(clientLog.find(line), std::string::npos) << line << "\n" << clientLog;
  }
  // Matches the peer's closing "Finished" note, so it also shows that the loop was left in the
  // normal way.
  EXPECT_NE(clientLog.find("refused 0"), std::string::npos);
  EXPECT_NE(serverLog.find("refused 0"), std::string::npos);
  if (HasFailure()) ADD_FAILURE() << "server log:\n" << serverLog << "\nclient log:\n" << clientLog;
}

}  // namespace
