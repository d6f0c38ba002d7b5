#include "network/NetUpdateComp.h"

#include "DREV/cog/Cog.h"
#include "network/NetSession.h"
#include "network/NetworkDrev.h"

namespace DREV {

NetUpdateCompFactory& NetUpdateCompFactory::Instance() {
  static NetUpdateCompFactory f;
  return f;
}

NetUpdateComp::~NetUpdateComp() {
  if (mDrev) mDrev->UnregisterNetUpdate(this);
}

void NetUpdateComp::Serialize(Stream& s) { Component::Serialize(s); }

void NetUpdateComp::OnAttach() {
  if (!mDrev) mDrev = NetworkDrev::Instance();
  mObjectID = mOwner ? mOwner->GetID() : 0;
}

void NetUpdateComp::SetHandler(NetUpdateHandler* handler) {
  // The registry holds the handler itself: the one given before leaves it first.
  if (mDrev && mHandler) mDrev->UnregisterNetUpdate(this);
  mHandler = handler;
  if (mDrev && mHandler) mDrev->RegisterNetUpdate(this);
}

void NetUpdateComp::RequestUpdate() {
  NetSession* session = mDrev ? mDrev->RequireSession() : nullptr;
  if (session) session->RequestUpdate(mObjectID);
}

void NetUpdateComp::SendUpdate() {
  NetSession* session = mDrev ? mDrev->RequireSession() : nullptr;
  if (session && mHandler) session->SendUpdate(mObjectID);
}

}  // namespace DREV
