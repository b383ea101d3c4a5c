#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/SmartPointer.h"
#include "engine/core/object/Manager.h"
#include "engine/core/serial/SerialBuffer.h"
#include "engine/kernel/StaticManager.h"
#include "engine/kernel/input/InputEvents.h"

class Connection;
class NetworkManager;

// Connection types.
enum ConnectionType : int32_t { kConnectionSocket = 1, kConnectionType2 = 2, kConnectionBluetooth = 3, kConnectionType4 = 4 };

// Outcome codes of the request operations.
enum NetworkEventCode : int32_t {
  kNetConnectOK = 1,
  kNetConnectFailed = 2,
  kNetDisconnectOK = 3,
  kNetDisconnectFailed = 4,
  kNetConnectionOther = 5,
  kNetSendOK = 6,
  kNetSendFailed = 7,
  kNetReceiveOK = 8,
  kNetReceiveFailed = 9
};

class NetworkEvent : public Event {
public:
  NetworkEvent() : m_pConnection(nullptr), m_iCode(0) {}
  NetworkEvent(Connection* connection, int32_t code) : m_pConnection(connection), m_iCode(code) {}
  ~NetworkEvent() override;
  Connection* getConnection() const { return m_pConnection; }
  int32_t getCode() const { return m_iCode; }

private:
  Connection* m_pConnection;  // not owned; null once the connection is gone
  int32_t m_iCode;
};

// Receives the outcome events of the connections, in the network manager's post-update. A
// listener is added with NetworkManager::getInstance()->addListener(static_cast<NetworkListener*>(l)).
class NetworkListener {
public:
  virtual ~NetworkListener();
  virtual void onConnectionEvent(NetworkEvent event);
  virtual void onSendEvent(NetworkEvent event);
  virtual void onReceiveEvent(NetworkEvent event);
};

// A transport with a serial input and output buffer. Each request performs its operation and
// queues the outcome on the network manager. A concrete class whose destruction must close the
// connection calls closeOnDestroy from its own destructor.
class Connection : public TavObject {
public:
  Connection();
  ~Connection() override;

  virtual int32_t getType() const = 0;
  virtual bool connect() = 0;
  virtual bool send() = 0;
  virtual bool receive() = 0;
  virtual bool disconnect() = 0;

  void requestConnect();
  void requestSend();
  void requestReceive();
  void requestDisconnect();

  bool isConnected() const { return m_bConnected; }
  SerialNetworkInput& getInput() { return m_input; }
  SerialNetworkOutput& getOutput() { return m_output; }

protected:
  void closeOnDestroy();

private:
  bool m_bConnected;
  SerialNetworkInput m_input;
  SerialNetworkOutput m_output;
};

// No socket transport on this platform: every operation reports failure.
class SocketConnection : public Connection {
public:
  ~SocketConnection() override;
  int32_t getType() const override { return kConnectionSocket; }
  bool connect() override;
  bool send() override;
  bool receive() override;
  bool disconnect() override;
  static bool isSupported();
};

// No Bluetooth transport on this platform: every operation reports failure.
class BluetoothConnection : public Connection {
public:
  ~BluetoothConnection() override;
  int32_t getType() const override { return kConnectionBluetooth; }
  bool connect() override;
  bool send() override;
  bool receive() override;
  bool disconnect() override;
  static bool isSupported();
};

// The module's static data: holds the network manager.
class NetworkManagerStatics : public StaticData {
public:
  TAV_CLASS_NAME(NetworkManagerStatics)
  SmartPointer manager;
};

// Owns the connections it created and hands their queued outcome events to its listeners once a
// frame, newest first. It reports the class of a plain task.
class NetworkManager : public Manager {
public:
  // Created on first use (kept in the module's static data) and added to the EventManager.
  static NetworkManager* getInstance();
  static NetworkManager* peekInstance();

  NetworkManager();
  ~NetworkManager() override;

  static bool isConnectionTypeSupported(int32_t type);
  // Null when the type is not supported (every type on this platform).
  Connection* createConnection(int32_t type);
  void removeConnection(Connection* connection);
  uint32_t getConnectionCount() const { return m_connections.size(); }

  void queueEvent(Connection* connection, int32_t code);
  uint32_t getQueuedEventCount() const { return m_eventCodes.size(); }
  // Clears the connection of queued events for a connection that is going away.
  void forgetConnection(const Connection* connection);

  void postUpdate() override;

private:
  SmartArray m_connections;
  GInt32Array m_eventCodes;
  TavArray<Connection*> m_eventConnections;
};

// The module's start-up registers its static data with the class factory; the shut-down lets go
// of the network manager and unregisters it.
void initNetworkModule();
void shutdownNetworkModule();
void releaseNetworkManager();
