#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/serial/Serializer.h"

// A serializer over a raw memory buffer it does not own. Values are copied in host memory order
// (little-endian); every access is checked against the end of the buffer first, and a failed
// check copies nothing.
class SerialBuffer : public Serializer {
public:
  SerialBuffer(void* buffer, size_t size, bool writing);
  ~SerialBuffer() override;

  bool isWriting() const override { return m_bWriting; }
  size_t serializeBytes(uint32_t& length, void* data) override;
  void serializeUInt32(uint32_t& value) override;
  void serializeInt32(int32_t& value) override;
  void serializeUInt16(uint16_t& value) override;
  void serializeInt16(int16_t& value) override;
  void serializeUInt8(uint8_t& value) override;
  void serializeInt8(int8_t& value) override;
  size_t bytesRemaining() const override { return m_iSize - m_iOffset; }

  uint8_t* getBuffer() const { return m_pBuffer; }
  size_t getSize() const { return m_iSize; }
  size_t getOffset() const { return m_iOffset; }
  // Moves to iOfs (at most the size).
  bool seek(size_t iOfs);

protected:
  // Points the serializer at another buffer (used by the network buffers once their storage
  // exists); the offset returns to 0.
  void setBuffer(void* buffer, size_t size, bool writing);

private:
  bool transfer(void* value, size_t n, const char* failure, int32_t line);

  uint8_t* m_pBuffer;
  size_t m_iSize;
  bool m_bWriting;
  size_t m_iOffset;
};

// The 1024-byte reading buffer of a network connection.
class SerialNetworkInput : public SerialBuffer {
public:
  SerialNetworkInput();
  TavArray<uint8_t>& getArray() { return m_array; }

private:
  TavArray<uint8_t> m_array;
};

// The 1024-byte writing buffer of a network connection.
class SerialNetworkOutput : public SerialBuffer {
public:
  SerialNetworkOutput();
  TavArray<uint8_t>& getArray() { return m_array; }

private:
  TavArray<uint8_t> m_array;
};
