/*
 * Keeps a map from numeric ID to receiver and delivers a message by a lookup and a direct call.
 * Receivers enter the map in their constructor and leave it in their destructor; the map holds
 * plain pointers and never deletes a receiver.
 */
#include "engine/kernel/MessageManager.h"

#include "engine/core/object/Assert.h"

MessageManager::MessageManager() {}

MessageManager::~MessageManager() {}

void MessageManager::update(uint32_t) {}

void MessageManager::insertReceiver(TavObjectReceiver* receiver) {
  if (!receiver) {
    TAV_ASSERT_MSG(false, "NULL receiver passed to insertReceiver()");
    return;
  }
  auto* node = m_receivers.find(receiver->getReceiverID());
  if (node != m_receivers.end()) {
    // Registering the same receiver again changes nothing; a different one under a used ID is
    // refused and the first stays registered.
    if (node->value != receiver) TAV_ASSERT_MSG(false, "Error: Duplicate named receivers with ids");
    return;
  }
  m_receivers.insert(receiver, receiver->getReceiverID());
}

void MessageManager::deleteReceiver(TavObjectReceiver* receiver) {
  if (!receiver) {
    TAV_ASSERT_MSG(false, "NULL receiver passed to deleteReceiver()");
    return;
  }
  m_receivers.remove(receiver->getReceiverID());
}

TavObjectReceiver* MessageManager::findReceiver(uint32_t receiverID) const {
  auto* node = m_receivers.find(receiverID);
  return node != m_receivers.end() ? node->value : nullptr;
}

void MessageManager::send(uint32_t receiverID, void* message) {
  if (TavObjectReceiver* receiver = findReceiver(receiverID)) receiver->receive(message);
}

// Until the derived constructor runs, a message sent to this ID reaches the base receive, which
// only logs.
TavObjectReceiver::TavObjectReceiver(uint32_t receiverID) : m_uReceiverID(receiverID) {
  MessageManager::getInstance()->insertReceiver(this);
}

TavObjectReceiver::~TavObjectReceiver() {
  // Removes the entry under this ID, whichever receiver it holds.
  if (MessageManager* manager = MessageManager::peekInstance()) manager->deleteReceiver(this);
}

void TavObjectReceiver::receive(void*) { TAV_LOG_AT("Derived TavObjectReceiver receive() not handled"); }
