#pragma once
// The settings of "Data/NetAd.xml": the advert data a server sends, where adverts go, the address
// this instance binds to and the session's ports.
#include <string>

#include "DREV/stream/Serializable.h"

namespace DREV {

// The record code of the settings element; not a sizeof.
constexpr int kNetAdvertRecordSize = 20;

struct NetAdvertSettings : public Serializable {
  std::string ServerName = "Base Zorblins";
  std::string BroadcastAddress = "255.255.255.255";
  std::string LocalAddress;  // empty: any
  int32_t AdvertPort = 5550;
  int32_t UDPPort = 5551;
  int32_t TCPPort = 5552;

  void Serialize(Stream& stream) override;
  // Reads the file when it exists; false (defaults kept) when it does not.
  bool Load(const std::string& fileName);
};

}  // namespace DREV
