/*
 * Names each advert setting once in Serialize, which Load runs over an XMLLoader to fill the
 * fields from a file.
 */
#include "network/session/NetAdvert.h"

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "network/message/NetMessage.h"

namespace DREV {

void NetAdvertSettings::Serialize(Stream& s) {
  SerializeLeaf(s, "ServerName", ServerName);
  SerializeLeaf(s, "BroadcastAddress", BroadcastAddress);
  SerializeLeaf(s, "LocalAddress", LocalAddress);
  SerializeLeaf(s, "AdvertPort", AdvertPort, kPortRange);
  SerializeLeaf(s, "UDPPort", UDPPort, kPortRange);
  SerializeLeaf(s, "TCPPort", TCPPort, kPortRange);
}

bool NetAdvertSettings::Load(const std::string& fileName) {
  if (!FileExists(fileName)) return false;
  XMLLoader loader(fileName);
  if (loader.StartElement("serializable", nullptr, false, kNetAdvertRecordSize, this)) {
    Serialize(loader);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  // True means the file was there: without a matching element Serialize is not run and the fields
  // keep the values they had.
  return true;
}

}  // namespace DREV
