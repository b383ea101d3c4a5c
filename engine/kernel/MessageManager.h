#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"

class TavObjectReceiver;

// Registry of message receivers by numeric ID. Delivery is synchronous: send calls the receiver
// at once on the caller's thread. The kernel creates it and updates it first in every frame.
class MessageManager : public Manager, public TavSingleton<MessageManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(MessageManager)

  MessageManager();
  ~MessageManager() override;

  void update(uint32_t dt) override;

  void insertReceiver(TavObjectReceiver* receiver);
  void deleteReceiver(TavObjectReceiver* receiver);
  // Hands the message to the receiver registered under id; an unknown id is ignored.
  void send(uint32_t receiverID, void* message);
  TavObjectReceiver* findReceiver(uint32_t receiverID) const;

private:
  TavMap<TavObjectReceiver*, uint32_t> m_receivers;
};

// Registers itself under its ID while it lives.
class TavObjectReceiver {
public:
  explicit TavObjectReceiver(uint32_t receiverID);
  virtual ~TavObjectReceiver();
  virtual void receive(void* message);
  uint32_t getReceiverID() const { return m_uReceiverID; }

private:
  TavObjectReceiver(const TavObjectReceiver&) = delete;
  TavObjectReceiver& operator=(const TavObjectReceiver&) = delete;
  uint32_t m_uReceiverID;
};
