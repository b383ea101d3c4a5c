/*
 * Runs connection requests at once but reports their outcomes later: a request calls the virtual
 * operation and queues a code with its connection on the manager, and postUpdate hands the codes
 * to the listeners. The manager is held by a static data object reached through findStatics, while
 * s_pManager is a plain pointer for callers that must not create one. initNetworkModule has to run
 * before getInstance can make a manager. Both transports refuse their operations here, so
 * createConnection returns null.
 */
#include "engine/kernel/net/Network.h"

#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/kernel/EventManager.h"

namespace {
NetworkManager* s_pManager = nullptr;

// Registration, lookup and unregistering must agree on this key, so they take it from here.
uint32_t staticsID() { return hashString("NetworkManagerStatics"); }

// Queues an outcome; without the network module (no manager can be made) it goes nowhere.
void queueOutcome(Connection* connection, int32_t code) {
  if (NetworkManager* manager = NetworkManager::getInstance()) manager->queueEvent(connection, code);
}

NetworkManagerStatics* findStatics(bool create) {
  StaticManager* statics = create ? StaticManager::getInstance() : StaticManager::peekInstance();
  if (!statics) return nullptr;
  // Tested first so that a lookup meant only to release the manager stops here when there is
  // nothing to release.
  if (!create && !statics->hasStatics(staticsID())) return nullptr;
  return static_cast<NetworkManagerStatics*>(statics->getStatics(staticsID()));
}
}  // namespace

NetworkEvent::~NetworkEvent() {}

NetworkListener::~NetworkListener() {}
void NetworkListener::onConnectionEvent(NetworkEvent) {}
void NetworkListener::onSendEvent(NetworkEvent) {}
void NetworkListener::onReceiveEvent(NetworkEvent) {}

Connection::Connection() : m_bConnected(false) {}

Connection::~Connection() {
  // Uses peekInstance because destroying a connection must not create a manager.
  if (NetworkManager* manager = NetworkManager::peekInstance()) manager->forgetConnection(this);
}

// Has to be called from the concrete class's destructor: once ~Connection runs, the derived part
// is gone and disconnect is pure virtual. The outcome queued here then loses its connection
// pointer in ~Connection, so listeners get the code with a null connection.
void Connection::closeOnDestroy() {
  if (m_bConnected) requestDisconnect();
}

void Connection::requestConnect() {
  const bool ok = connect();
  if (ok) m_bConnected = true;
  queueOutcome(this, ok ? kNetConnectOK : kNetConnectFailed);
}

void Connection::requestSend() {
  queueOutcome(this, send() ? kNetSendOK : kNetSendFailed);
}

void Connection::requestReceive() {
  queueOutcome(this, receive() ? kNetReceiveOK : kNetReceiveFailed);
}

void Connection::requestDisconnect() {
  const bool ok = disconnect();
  // The flag changes only on success: a failed disconnect leaves the connection marked as
  // connected and queues code 4.
  if (ok) m_bConnected = false;
  queueOutcome(this, ok ? kNetDisconnectOK : kNetDisconnectFailed);
}

SocketConnection::~SocketConnection() { closeOnDestroy(); }
bool SocketConnection::connect() { return false; }
bool SocketConnection::send() { return false; }
bool SocketConnection::receive() { return false; }
bool SocketConnection::disconnect() { return false; }
bool SocketConnection::isSupported() { return false; }

BluetoothConnection::~BluetoothConnection() { closeOnDestroy(); }
bool BluetoothConnection::connect() { return false; }
bool BluetoothConnection::send() { return false; }
bool BluetoothConnection::receive() { return false; }
bool BluetoothConnection::disconnect() { return false; }
bool BluetoothConnection::isSupported() { return false; }

NetworkManager* NetworkManager::getInstance() {
  NetworkManagerStatics* statics = findStatics(true);
  // Without a statics object the result is a manager that was constructed directly, or null.
  if (!statics) return s_pManager;
  if (statics->manager.isNull()) {
    NetworkManager* manager = new NetworkManager();
    statics->manager = manager;
    EventManager::getInstance()->addManager(manager);
  }
  return statics->manager.getAs<NetworkManager>();
}

NetworkManager* NetworkManager::peekInstance() { return s_pManager; }

NetworkManager::NetworkManager() { s_pManager = this; }

NetworkManager::~NetworkManager() {
  // Cleared before m_connections, so that a connection destroyed by the clear below gets null from
  // peekInstance and does not call back into this object. The comparison leaves the pointer alone
  // when it names another instance.
  if (s_pManager == this) s_pManager = nullptr;
  m_eventConnections.resize(0);
  m_eventCodes.resize(0);
  m_connections.clear();
}

bool NetworkManager::isConnectionTypeSupported(int32_t type) {
  switch (type) {
    case kConnectionSocket: return SocketConnection::isSupported();
    case kConnectionBluetooth: return BluetoothConnection::isSupported();
    default: return false;
  }
}

Connection* NetworkManager::createConnection(int32_t type) {
  if (!isConnectionTypeSupported(type)) return nullptr;
  Connection* connection = nullptr;
  if (type == kConnectionSocket) connection = new SocketConnection();
  if (type == kConnectionBluetooth) connection = new BluetoothConnection();
  // The caller gets a plain pointer; the list holds the reference, until removeConnection drops
  // it.
  if (connection) m_connections.add(SmartPointer(connection));
  return connection;
}

void NetworkManager::removeConnection(Connection* connection) {
  for (uint32_t i = 0; i < m_connections.size(); ++i) {
    if (m_connections[i].get() == connection) {
      m_connections.remove(i, 1);
      return;
    }
  }
}

void NetworkManager::queueEvent(Connection* connection, int32_t code) {
  m_eventCodes.add(code);
  m_eventConnections.add(connection);
}

void NetworkManager::forgetConnection(const Connection* connection) {
  for (uint32_t i = 0; i < m_eventConnections.size(); ++i) {
    // The entry is nulled, not removed, so both arrays keep equal lengths and the outcome is still
    // delivered.
    if (m_eventConnections[i] == connection) m_eventConnections[i] = nullptr;
  }
}

void NetworkManager::postUpdate() {
  updateListenerList();
  // Equal indexes in the two arrays form one event. With 3 codes and 2 connections both are cut to
  // 2, so the paired popBack calls below cannot run one array dry.
  if (m_eventCodes.size() != m_eventConnections.size()) {
    TAV_ASSERT_MSG(false, "Input event buffers not of equal lengths");
    const uint32_t common =
        m_eventCodes.size() < m_eventConnections.size() ? m_eventCodes.size() : m_eventConnections.size();
    m_eventCodes.resize(common);
    m_eventConnections.resize(common);
  }
  // The size is read anew each round, so an event queued by a listener is delivered in this same
  // call, ahead of the older ones still waiting.
  while (m_eventCodes.size() > 0) {
    const NetworkEvent event(m_eventConnections.popBack(), m_eventCodes.popBack());
    for (uint32_t i = 0; i < getListenerCount(); ++i) {
      NetworkListener* listener = static_cast<NetworkListener*>(getListener(i));
      if (!listener) continue;
      switch (event.getCode()) {
        case kNetConnectOK:
        case kNetConnectFailed:
        case kNetDisconnectOK:
        case kNetDisconnectFailed:
        case kNetConnectionOther: listener->onConnectionEvent(event); break;
        case kNetSendOK:
        case kNetSendFailed: listener->onSendEvent(event); break;
        case kNetReceiveOK:
        case kNetReceiveFailed: listener->onReceiveEvent(event); break;
        default: break;
      }
    }
  }
}

void releaseNetworkManager() {
  if (NetworkManagerStatics* statics = findStatics(false)) statics->manager = nullptr;
}

void initNetworkModule() { new ClassFactoryInstance<NetworkManagerStatics>(staticsID()); }

void shutdownNetworkModule() {
  // The manager goes first, while the class of its static data is still registered.
  releaseNetworkManager();
  unregisterClassFactory(staticsID());
}
