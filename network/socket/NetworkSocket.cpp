/*
 * Runs one socket with a thread whose loop is picked by two flags, mTCP and mMode. The handle is
 * set up first with Bind, Connect, SetAddress or Adopt; Listen or a Start method then spawns the
 * thread. Outgoing messages pass through mQueue to SendStep, which runs on the socket's thread or,
 * through Flush, on the caller's. Incoming bytes become messages that go to the sink under the
 * receive lock. The thread's waits, apart from the short one before a datagram is sent, also watch
 * mWake, so a stop ends them early.
 */
#include "network/socket/NetworkSocket.h"

#include <cerrno>

#include "DREV/base/Log.h"
#include "DREV/base/NamedMutex.h"

namespace DREV {

namespace {
constexpr int kListenBacklog = 16;
// A listener out of descriptors stays readable: it waits this long before it tries again.
constexpr int64_t kAcceptBackoffMicros = 100000;
}  // namespace

NetworkSocket::NetworkSocket(bool tcp, SocketSink* sink) : mTCP(tcp), mSink(sink) {}

// The thread reads mSocket, mQueue and mStream, so it has to end before the socket is closed and
// the members go away.
NetworkSocket::~NetworkSocket() {
  StopThread();
  Close();
}

void NetworkSocket::operator delete(NetworkSocket* socket, std::destroying_delete_t) {
  socket->RequestStop();
  VirtualThread::operator delete(socket, std::destroying_delete);
}

std::string NetworkSocket::Describe() const {
  return "Socket # " + std::to_string(mSocket) + " Port # " + std::to_string(mAddress.port) + " Address # " +
         plat::AddressText(mAddress);
}

void NetworkSocket::LogError(const std::string& what) {
  Log(what + std::to_string(plat::LastSocketError()), LOG_GENERAL);
}

bool NetworkSocket::Create() {
  if (mSocket != plat::kInvalidSocket) return true;
  mSocket = plat::OpenSocket(mTCP);
  if (mSocket == plat::kInvalidSocket) {
    LogError("Socket Create Error: ");
    return false;
  }
  // Datagram sockets on Linux are not broken by an ICMP port-unreachable: nothing to disable.
  if (!mTCP && !plat::SetBroadcast(mSocket, true)) {
    LogError("Send_Broadcast Error: ");
    return false;
  }
  if (!plat::SetReuseAddress(mSocket, true)) {
    LogError("Socket Reuse Address Error: ");
    return false;
  }
  return true;
}

// Takes the send step lock, so a message being sent on another thread is finished or given up
// before its handle goes. Clearing mStream keeps half a message of the old connection from being
// joined to bytes of the next.
void NetworkSocket::Close() {
  std::lock_guard<std::recursive_mutex> step(mSendStep);
  if (mSocket != plat::kInvalidSocket) plat::CloseSocket(mSocket);
  mSocket = plat::kInvalidSocket;
  mStream.clear();
}

void NetworkSocket::Adopt(plat::SocketHandle handle, const plat::NetAddress& peer) {
  Close();
  mSocket = handle;
  mAddress = peer;
  // SendWhole and ReceiveStreamStep expect EAGAIN instead of a blocking call, so that their
  // waiting is done where mWake can end it.
  plat::SetNonBlocking(mSocket, true);
}

void NetworkSocket::SetAddress(const plat::NetAddress& address) {
  Close();
  mAddress = address;
  if (Create() && mLocalAddress != 0) {
    // Sent from this machine's own address, so peers on one host tell instances apart.
    plat::NetAddress local;
    local.address = mLocalAddress;
    if (!plat::BindSocket(mSocket, local)) LogError("Socket Bind Address Error: ");
  }
}

// The stored address is this socket's own. Its port is later written over the sender's port, both
// for received datagrams and for accepted connections.
bool NetworkSocket::Bind(const plat::NetAddress& address) {
  Close();
  if (!Create()) return false;
  mAddress = address;
  if (!plat::BindSocket(mSocket, address)) {
    LogError("Socket Bind Address Error: ");
    return false;
  }
  return true;
}

bool NetworkSocket::Connect(const plat::NetAddress& address) {
  if (!mTCP) return false;
  Close();
  mAddress = address;
  if (!Create()) return false;
  if (mLocalAddress != 0) {
    plat::NetAddress local;
    local.address = mLocalAddress;
    if (!plat::BindSocket(mSocket, local)) {
      LogError("Socket Bind Address Error: ");
      return false;
    }
  }
  // The main thread never waits for a peer: the connected thread finishes the connection.
  plat::SetNonBlocking(mSocket, true);
  bool inProgress = false;
  if (!plat::ConnectSocket(mSocket, address, &inProgress)) {
    LogError("Problems connecting. Error: ");
    return false;
  }
  // Run looks at this once, before its loop, so Connect has to come before StartConnected. When
  // the connection completes at once the flag is false and FinishConnect is skipped.
  mConnecting = inProgress;
  return true;
}

// A thread already running with mMode false is stopped before the flag changes, because Run
// chooses its step by mMode on every pass. A thread that is already listening is kept.
bool NetworkSocket::Listen() {
  if (!mTCP) return false;
  if (GetState() != THREAD_IDLE && !mMode) StopThread();
  if (!plat::ListenSocket(mSocket, kListenBacklog)) {
    LogError("Listen Address Error: ");
    return false;
  }
  mMode = true;
  if (GetState() == THREAD_IDLE) Spawn();
  return true;
}

void NetworkSocket::StartReceiving() {
  if (mTCP) return;
  if (!mMode) {
    if (GetState() != THREAD_IDLE) StopThread();
    mMode = true;
  }
  if (GetState() == THREAD_IDLE) Spawn();
}

void NetworkSocket::StartSending() {
  if (mTCP) return;
  if (mMode) {
    if (GetState() != THREAD_IDLE) StopThread();
    mMode = false;
  }
  if (GetState() == THREAD_IDLE) Spawn();
}

void NetworkSocket::StartConnected() {
  if (!mTCP) return;
  if (mMode) {
    if (GetState() != THREAD_IDLE) StopThread();
    mMode = false;
  }
  if (GetState() == THREAD_IDLE) Spawn();
}

// The queue lock is released before the wake is raised, so the woken thread does not run straight
// into it. A UDP sender gets no wake: without a Flush, its thread finds the message after at most
// mReceiveWaitMicros, one second.
void NetworkSocket::QueueBack(const NetMessage& message) {
  {
    NamedMutex hold(kSendLockName);
    mQueue.push_back(message);
  }
  // A connected socket's thread sends; it need not wait out its read first.
  if (mTCP) mWake.Raise();
}

void NetworkSocket::QueueFront(const NetMessage& message) {
  {
    NamedMutex hold(kSendLockName);
    mQueue.push_front(message);
  }
  if (mTCP) mWake.Raise();
}

size_t NetworkSocket::QueueSize() {
  NamedMutex hold(kSendLockName);
  return mQueue.size();
}

void NetworkSocket::Flush() { SendStep(); }

void NetworkSocket::RequestStop() {
  mRun = false;
  mWake.Raise();
}

void NetworkSocket::StopThread() {
  RequestStop();
  if (GetState() != THREAD_IDLE) Stop();
  // The wake raised for the stop would otherwise still be set when a later thread starts, and
  // would end its first wait for nothing.
  mWake.Clear();
}

void NetworkSocket::Run() {
  if (mTCP && !mMode && mConnecting && !FinishConnect()) return;
  while (mRun) {
    if (mTCP) {
      if (mMode) {
        AcceptStep();
      } else {
        ReceiveStep();
        // ReceiveStep may have lost the connection and closed the socket, so mRun is read again
        // before anything is sent.
        if (mRun) SendStep();
      }
    } else if (mMode) {
      ReceiveStep();
    } else {
      // The thread that queues also flushes; this thread drains what is left and waits.
      SendStep();
      if (mWake.Wait(mReceiveWaitMicros)) mWake.Clear();
    }
  }
}

// Waits until the pending connection is decided. WaitWritable gives 2 for a wake, 0 for a timeout
// and a negative value for an error. A wake may only mean that a message was queued, so it is
// cleared and the wait goes on; the message stays in mQueue until Run reaches SendStep.
bool NetworkSocket::FinishConnect() {
  for (;;) {
    int r = plat::WaitWritable(mSocket, mReceiveWaitMicros, &mWake);
    // Tested before the result is looked at, so a requested stop is not reported as a lost
    // connection.
    if (!mRun) return false;
    if (r == 2) {
      mWake.Clear();
      continue;
    }
    if (r == 0) continue;
    // A socket also turns writable when its connection fails; ConnectResult tells the two apart.
    int err = r < 0 ? plat::LastSocketError() : plat::ConnectResult(mSocket);
    if (err != 0) {
      Log("Problems connecting. Error: " + std::to_string(err), LOG_GENERAL);
      ReportLost();
      return false;
    }
    mConnecting = false;
    return true;
  }
}

// One send may take just part of the bytes: of 100 bytes, 60 may go first, and the next call
// starts at data + 60 with 40 left. Leaving early would cut a message in the middle and spoil the
// framing for the peer, so false ends the connection's thread in SendStep.
bool NetworkSocket::SendWhole(const uint8_t* data, int n) {
  int sent = 0;
  while (sent < n) {
    int r = plat::SendBytes(mSocket, data + sent, n - sent);
    if (r > 0) {
      sent += r;
      continue;
    }
    int err = plat::LastSocketError();
    if (r < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
      // A full stream: wait for room, but not past a stop.
      int w = plat::WaitWritable(mSocket, mReceiveWaitMicros, &mWake);
      if (w < 0) return false;
      if (w == 2) {
        mWake.Clear();
        if (!mRun) return false;
      }
      continue;
    }
    return false;
  }
  return true;
}

// Empties the queue on whichever thread calls it. The step lock keeps a Flush and the socket's own
// thread from mixing the bytes of two messages or swapping their order, while the queue lock is
// held just for the pop. A message is off the queue before it is sent, so one that fails is not
// tried again.
void NetworkSocket::SendStep() {
  std::lock_guard<std::recursive_mutex> step(mSendStep);
  for (;;) {
    NetMessage m;
    {
      NamedMutex hold(kSendLockName);
      if (mQueue.empty()) return;
      m = mQueue.front();
      mQueue.pop_front();
    }
    if (mSocket == plat::kInvalidSocket) {
      Log("Problems sending. Error: " + std::to_string(EBADF), LOG_GENERAL);
      mRun = false;
      return;
    }
    DataStream wire;
    if (!m.ToWire(wire)) {
      Log("Problems sending. Error: message too long", LOG_GENERAL);
      continue;
    }
    bool ok;
    if (mTCP) {
      ok = SendWhole(wire.Data(), wire.Size());
    } else {
      int w = plat::WaitWritable(mSocket, mSendWaitMicros);
      // A timeout (0) still tries the send; only a wait error skips it. A datagram counts as sent
      // when the full wire size was taken.
      ok = w >= 0 && plat::SendDatagram(mSocket, wire.Data(), wire.Size(), m.to) == wire.Size();
    }
    if (!ok) {
      LogError("Problems sending. Error: ");
      // A stream that failed is gone; a datagram socket goes on with the next message.
      if (mTCP) {
        mRun = false;
        return;
      }
    }
  }
}

void NetworkSocket::AcceptStep() {
  int r = plat::WaitReadable(mSocket, mReceiveWaitMicros, &mWake);
  if (r == 2) {
    mWake.Clear();
    return;
  }
  if (r < 0) {
    LogError("Problems selecting. Error: ");
    mRun = false;
    return;
  }
  if (r == 0) return;
  plat::NetAddress peer;
  plat::SocketHandle h = plat::AcceptSocket(mSocket, &peer);
  // Accept errors other than exhausted resources are passed over, and the listener goes on with
  // its next wait.
  if (h == plat::kInvalidSocket) {
    const int err = plat::LastSocketError();
    if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
      ++mAcceptFailures;
      if (!mAcceptFailing)
        Log("Cannot accept connections, no descriptors left. Error: " + std::to_string(err), LOG_ERROR);
      mAcceptFailing = true;
      // The waiting connection keeps the listener readable, so without this pause the loop would
      // spin. A stop still cuts it short.
      if (mWake.Wait(kAcceptBackoffMicros)) mWake.Clear();
    }
    return;
  }
  if (mAcceptFailing) Log("Accepting connections again", LOG_GENERAL);
  mAcceptFailing = false;
  // The connection is filed under the listener's port.
  peer.port = mAddress.port;
  NamedMutex hold(kRecvLockName);
  mSink->AddTCPConnection(h, peer);
}

void NetworkSocket::ReceiveStep() {
  int r = plat::WaitReadable(mSocket, mReceiveWaitMicros, &mWake);
  if (r == 2) {
    mWake.Clear();
    return;
  }
  if (r < 0) {
    LogError("Problems receiving (select). Error: ");
    mRun = false;
    return;
  }
  if (r == 0) return;
  if (mTCP) {
    ReceiveStreamStep();
  } else {
    ReceiveDatagramStep();
  }
}

void NetworkSocket::Deliver(NetMessage& m) {
  NamedMutex hold(kRecvLockName);
  mSink->Receive(m, mTCP);
}

void NetworkSocket::ReceiveDatagramStep() {
  uint8_t buffer[kNetMaxMessage];
  plat::NetAddress from;
  int full = 0;
  // The datagram is consumed whole whatever it holds, so a bad one is never read again.
  int n = plat::ReceiveDatagram(mSocket, buffer, kNetMaxMessage, &from, &full);
  if (n < 0) {
    LogError("Problems receiving (recv). Error: ");
    mRun = false;
    return;
  }
  // The sender as the drev knows it: its address with the port it arrived on.
  from.port = mAddress.port;
  // An empty datagram is legal in UDP and says nothing about the socket, so it is counted as too
  // short and receiving goes on. On a stream, zero bytes mean that the peer has closed.
  if (n == 0) {
    NamedMutex hold(kRecvLockName);
    mSink->CountMalformed(WireResult::SHORT, from);
    return;
  }
  NetMessage m;
  WireResult w = m.FromWire(buffer, n);
  if (w != WireResult::OK) {
    NamedMutex hold(kRecvLockName);
    mSink->CountMalformed(w, from);
    return;
  }
  m.from = from;
  Deliver(m);
}

void NetworkSocket::ReceiveStreamStep() {
  uint8_t buffer[kNetMaxMessage];
  // Reading no more than StreamRoom() means TakeStreamBytes can keep all of it.
  int n = plat::ReceiveBytes(mSocket, buffer, StreamRoom());
  if (n < 0) {
    int err = plat::LastSocketError();
    if (err == EAGAIN || err == EWOULDBLOCK) return;
    LogError("Problems receiving (recv). Error: ");
    ReportLost();
    return;
  }
  if (n == 0) {
    Log("Connection Closed", LOG_GENERAL);
    ReportLost();
    return;
  }
  TakeStreamBytes(buffer, n);
}

// Adds the bytes to those kept and takes whole messages off the front until too few are left. With
// a length of 10 and just kNetHeaderSize + 4 bytes here, the loop stops and keeps them for the
// next read; two messages arriving in one read are both delivered, in order.
bool NetworkSocket::TakeStreamBytes(const uint8_t* bytes, int n) {
  if (n <= 0) return true;
  if (n > StreamRoom()) n = StreamRoom();
  mStream.insert(mStream.end(), bytes, bytes + n);
  // Short reads are put together: a message is handed on once all its bytes are here.
  while (int(mStream.size()) >= kNetHeaderSize) {
    DataStream head;
    head.WriteBytes(mStream.data(), kNetHeaderSize);
    NetMessage m;
    WireResult w = m.ReadHeader(head);
    if (w != WireResult::OK) {
      // The stream has lost its framing; nothing after this can be trusted.
      plat::NetAddress from = mAddress;
      {
        NamedMutex hold(kRecvLockName);
        mSink->CountMalformed(w, from);
      }
      ReportLost();
      return false;
    }
    int whole = kNetHeaderSize + m.length;
    if (int(mStream.size()) < whole) break;
    m.FromWire(mStream.data(), whole);
    mStream.erase(mStream.begin(), mStream.begin() + whole);
    m.from = mAddress;
    Deliver(m);
  }
  return true;
}

// The sink is told first and the receive lock is released before Close, which may have to wait for
// a send step on another thread. Close leaves mAddress as it was. Clearing mRun then ends the
// thread's loop.
void NetworkSocket::ReportLost() {
  {
    NamedMutex hold(kRecvLockName);
    mSink->ReportLost(mAddress);
  }
  Close();
  mRun = false;
}

}  // namespace DREV
