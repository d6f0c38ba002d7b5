// A small program built from the engine's libraries for the two-process network run: it serves a
// LAN session or finds one by its advert and joins it, with the real network drev and its
// threads, and records in its run-time log the connection, a remote call on the "Game" group and
// the replicated object. Usage: net_peer serve|join <folder with NetAd.xml> <seconds>.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/CallGroups.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "network/NetUpdateComp.h"
#include "network/NetworkDrev.h"
#include "network/session/LanSession.h"

namespace {

using namespace DREV;

// Runs one end of a LAN session as a polling loop. GameLog takes the "Game" group events and Score
// the object's state; both note what happened in gProgress, which main checks on each pass to
// choose the next step. The server calls Hello once it has a connection, while the client waits
// for its connection IDs before it asks for the object and calls Hello back. The exit code is 0
// when the side finished, 1 on a time out or a failed server start, and 2 for a wrong argument
// count or folder.
constexpr uint32_t kGameLogID = 16;

// What the game side heard; the program ends once its side of the run is done.
struct Progress {
  // Set by either event: NewConnection on the serving side, NowConnected on the joining side.
  bool connected = false;
  bool gotInfo = false;
  bool hello = false;
  bool replicated = false;
  bool served = false;
};
Progress gProgress;

// TwoProcessTest searches the logs for these exact texts, so rewording a note breaks that test.
void Note(const std::string& text) { Console::Instance().Log(text, LOG_GENERAL); }

class GameLog : public Component {
 public:
  std::string GetTypeName() const override { return "GameLog"; }
  int GetCompID() const override { return kGameLogID; }
  void NowConnected() {
    gProgress.connected = true;
    Note("Game: NowConnected");
  }
  void NewConnection() {
    gProgress.connected = true;
    Note("Game: NewConnection");
  }
  void GotConnectionInfo(uint32_t client, uint32_t server) {
    gProgress.gotInfo = true;
    Note("Game: GotConnectionInfo " + std::to_string(client) + " " + std::to_string(server));
  }
  void Hello() {
    gProgress.hello = true;
    Note("Game: Hello");
  }
  void NoServerFound() { Note("Game: NoServerFound"); }
};

// Group calls find their method by these strings. "Hello" must stay the same here, in
// AllowRemoteCall and in CallOnGroup.
class GameLogFactory : public TypedComponentFactory<GameLog> {
 public:
  void RegisterFunctions(Archetype& a) override {
    a.AddFunction("NowConnected", BindComponentMethod(kGameLogID, &GameLog::NowConnected));
    a.AddFunction("NewConnection", BindComponentMethod(kGameLogID, &GameLog::NewConnection));
    a.AddFunction("GotConnectionInfo", BindComponentMethod(kGameLogID, &GameLog::GotConnectionInfo));
    a.AddFunction("Hello", BindComponentMethod(kGameLogID, &GameLog::Hello));
    a.AddFunction("NoServerFound", BindComponentMethod(kGameLogID, &GameLog::NoServerFound));
  }
};

class Score : public NetUpdateHandler {
 public:
  int32_t value = 0;
  bool server = false;
  DataStream MakeUpdate() override {
    // Marks the state as made, not as delivered; the closing delay in main gives it time to go
    // out.
    gProgress.served = true;
    Note("Sent object state " + std::to_string(value));
    DataStream s;
    s.WriteInt(value);
    return s;
  }
  void ApplyUpdate(DataStream& s) override {
    // An update too short for an int is dropped without setting replicated, so the client keeps
    // waiting until its time limit.
    if (!s.ReadInt(value)) return;
    gProgress.replicated = true;
    Note("Replicated object value " + std::to_string(value));
  }
};

// Registers an archetype of one component, so that Create(name) can build the cog afterwards.
void Compose(const std::string& name, uint32_t id, ComponentFactory* f) {
  auto* c = new CogComposer;
  c->SetName(name);
  c->AddComponent(id, f);
  CogManager::Instance().RegisterArchetype(name, c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: net_peer serve|join <folder> <seconds>\n");
    return 2;
  }
  // Any word other than "serve" means join.
  const bool serve = std::string(argv[1]) == "serve";
  // Must come before the log and the session are opened: both use relative file names, and the
  // folder is what keeps two peers' settings and logs apart.
  if (::chdir(argv[2]) != 0) return 2;
  const double limit = std::stod(argv[3]);
  Console::Instance().OpenLog("NetLog.xml");
  ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  {
    // The inner block makes the session and the drev end before the log is closed after a
    // completed run.
    NetworkDrev drev;
    drev.RegisterTypes();
    drev.Init();
    // Static, so the factory outlives this block, as does the CogManager singleton that is given
    // the archetype built with it.
    static GameLogFactory gameLog;
    Compose("GameCog", kGameLogID, &gameLog);
    Compose("Replicated", COMP_NETUPDATECOMP, CogManager::Instance().FindFactory(COMP_NETUPDATECOMP));
    CallGroups groups;
    // Both sides make their cogs in the same order, so the object has the same ID on both.
    Cog* game = CogManager::Instance().Create("GameCog");
    game->JoinCallGroup(groups, "Game");
    Cog* object = CogManager::Instance().Create("Replicated");
    Score score;
    // The client starts from 0, so a logged 1234 can only have come from the server.
    score.value = serve ? 1234 : 0;
    auto* net = static_cast<NetUpdateComp*>(object->GetComponent(COMP_NETUPDATECOMP));
    // The handler is a local of this block; DestroyAll removes the cogs that use it while it still
    // exists.
    net->SetHandler(&score);

    LanSession session(&drev, "NetAd.xml", &groups);
    // Both sides allow the call because each receives one from the other. A call that is not
    // allowed is counted in Refused, which the test expects to be 0.
    session.AllowRemoteCall("Game", "Hello");
    if (serve) {
      if (!session.StartServer(0)) {
        Note("Cannot serve");
        CogManager::Instance().DestroyAll();
        Console::Instance().CloseLog();
        return 1;
      }
    } else {
      session.StartSearch(float(limit));
    }
    Note(std::string(serve ? "Serving" : "Searching") + " on UDP port " + std::to_string(session.Udp().PortNumber));

    auto start = std::chrono::steady_clock::now();
    auto doneAt = start;
    bool asked = false, calledServer = false, calledClients = false, done = false;
    for (;;) {
      drev.Update();
      double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (elapsed > limit) {
        Note("Time out");
        break;
      }
      // The call is made only once, so it waits until the session lists a connection that can
      // receive it. The server passes false as the last argument and the client passes true.
      if (serve && gProgress.connected && !calledClients && !session.ConnectionIDs().empty()) {
        session.CallOnGroup("Game", "Hello", false);
        calledClients = true;
      }
      // Waits for the connection IDs and not just for NowConnected, then asks once; the answer
      // arrives through Score::ApplyUpdate.
      if (!serve && gProgress.gotInfo && !asked) {
        net->RequestUpdate();
        asked = true;
      }
      if (!serve && gProgress.gotInfo && !calledServer) {
        session.CallOnGroup("Game", "Hello", true);
        calledServer = true;
      }
      // The server needs the client's Hello and a request for its state; the client needs the
      // server's Hello and the value applied. Neither order of the two matters.
      bool finished = serve ? (gProgress.hello && gProgress.served) : (gProgress.hello && gProgress.replicated);
      if (finished && !done) {
        done = true;
        doneAt = std::chrono::steady_clock::now();
      }
      // A little longer, so acknowledgements go out before the session closes.
      if (done && std::chrono::steady_clock::now() - doneAt > std::chrono::milliseconds(500)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    NetStats stats = drev.GetStats();
    Note("Finished: malformed " + std::to_string(stats.malformed) + ", refused " + std::to_string(session.Refused()));
    CogManager::Instance().DestroyAll();
    // Tests done and not how the loop ended: a side that finished at 29.8 s of 30 leaves through
    // the time out but still returns 0.
    if (!done) {
      Console::Instance().CloseLog();
      return 1;
    }
  }
  Console::Instance().CloseLog();
  return 0;
}
