#pragma once
// One UDP or TCP socket and the thread that serves it, in one of four modes: a UDP receiver reads
// datagrams, a UDP sender drains its send queue, a TCP listener accepts connections, a connected
// TCP socket reads whole messages and drains its queue. Results go to a SocketSink under
// "Adding Recv Message"; queue changes are guarded by "NetMessageSendMutex", held only while the
// queue itself changes, so one socket waiting to send never blocks the queues of the others.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "DREV/base/VirtualThread.h"
#include "network/message/NetMessage.h"
#include "network/socket/SocketSink.h"
#include "platform/net/Sockets.h"

namespace DREV {

class NetworkSocket : public VirtualThread {
 public:
  NetworkSocket(bool tcp, SocketSink* sink);
  // Stops the thread (ending its wait at once), then closes the socket.
  ~NetworkSocket() override;
  // delete: the thread's wait is ended first, so the stop never waits out a poll.
  static void operator delete(NetworkSocket* socket, std::destroying_delete_t);
  NetworkSocket(const NetworkSocket&) = delete;
  NetworkSocket& operator=(const NetworkSocket&) = delete;

  // "Socket # " handle " Port # " port as stored " Address # " a.b.c.d.
  std::string Describe() const override;

  // A new socket with its options when none is open.
  bool Create();
  // Closes the socket when open.
  void Close();
  // Closes the current socket and takes over an open handle (an accepted connection) and its peer.
  void Adopt(plat::SocketHandle handle, const plat::NetAddress& peer);
  // Closes, stores the address, creates (bound to the local address when one is set).
  void SetAddress(const plat::NetAddress& address);
  bool Bind(const plat::NetAddress& address);
  // Starts a connection without waiting for it: the connected thread finishes it, and a failure
  // is reported as a lost connection. False when it fails at once.
  bool Connect(const plat::NetAddress& address);
  bool Listen();
  void StartReceiving();
  void StartSending();
  void StartConnected();
  void QueueBack(const NetMessage& message);
  void QueueFront(const NetMessage& message);
  // The send step on the caller's thread.
  void Flush();
  // Stops the thread without waiting for it; the object may be deleted later.
  void RequestStop();
  // Stops the thread, waiting for it.
  void StopThread();

  // The local address every socket binds to or sends from (0: any), in network byte order.
  void SetLocalAddress(uint32_t address) { mLocalAddress = address; }
  const plat::NetAddress& GetAddress() const { return mAddress; }
  plat::SocketHandle Handle() const { return mSocket; }
  bool IsTCP() const { return mTCP; }
  bool IsListening() const { return mTCP && mMode; }
  bool IsReceiving() const { return !mTCP && mMode; }
  size_t QueueSize();
  // Accepts that failed for want of descriptors (or memory) since the listener started.
  int AcceptFailures() const { return mAcceptFailures.load(); }
  // Bytes read from a connected stream, at most StreamRoom() of them: they join the bytes kept,
  // and every whole message among them goes to the sink. Bytes that cannot be a message header
  // end the connection (reported lost). False then.
  bool TakeStreamBytes(const uint8_t* bytes, int n);
  // How many more bytes the stream can keep: never more than one whole message is kept.
  int StreamRoom() const { return kNetMaxMessage - int(mStream.size()); }

 protected:
  void Run() override;

 private:
  void SendStep();
  void AcceptStep();
  void ReceiveStep();
  void ReceiveDatagramStep();
  void ReceiveStreamStep();
  bool FinishConnect();
  void ReportLost();
  void Deliver(NetMessage& m);
  // Every byte of a stream message; waits for room in the stream.
  bool SendWhole(const uint8_t* data, int n);
  void LogError(const std::string& what);

  plat::SocketHandle mSocket = plat::kInvalidSocket;
  plat::NetAddress mAddress;
  bool mTCP;
  bool mMode = false;             // TCP: listening; UDP: receiving
  std::deque<NetMessage> mQueue;  // front first; taken from the front one by one
  int64_t mSendWaitMicros = 200;
  int64_t mReceiveWaitMicros = 1000000;
  std::vector<uint8_t> mStream;  // TCP bytes read and not yet a whole message
  SocketSink* mSink;
  uint32_t mLocalAddress = 0;
  bool mConnecting = false;
  std::recursive_mutex mSendStep;  // one send step at a time, in queue order
  plat::WakeSignal mWake;
  bool mAcceptFailing = false;  // accept failed for want of descriptors; logged once
  std::atomic<int> mAcceptFailures{0};
};

}  // namespace DREV
