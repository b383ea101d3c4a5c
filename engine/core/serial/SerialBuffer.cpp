/*
 * Copies integers and byte runs between caller variables and a memory buffer, in the direction set
 * by the writing flag. Each typed method hands its value's address and size to transfer, which
 * checks the bound, copies and advances the one shared offset, so reads must follow the order and
 * widths of the writes. The two network classes supply their own storage.
 */
#include "engine/core/serial/SerialBuffer.h"

#include <cstring>

#include "engine/core/object/Assert.h"

SerialBuffer::SerialBuffer(void* buffer, size_t size, bool writing)
    : m_pBuffer(static_cast<uint8_t*>(buffer)), m_iSize(size), m_bWriting(writing), m_iOffset(0) {}

SerialBuffer::~SerialBuffer() {}

void SerialBuffer::setBuffer(void* buffer, size_t size, bool writing) {
  m_pBuffer = static_cast<uint8_t*>(buffer);
  m_iSize = size;
  m_bWriting = writing;
  m_iOffset = 0;
}

bool SerialBuffer::seek(size_t iOfs) {
  if (!(iOfs <= m_iSize)) {
    assertHandler(false, "Assertion Failed: iOfs <= m_iSize", __FILE__, __LINE__);
    return false;
  }
  m_iOffset = iOfs;
  return true;
}

// The bound is checked as n <= size - offset (offset never exceeds size), which cannot
// overflow the way offset + n <= size could.
bool SerialBuffer::transfer(void* value, size_t n, const char* failure, int32_t line) {
  // With size 8 and offset 6, a 2-byte value fits and moves the offset to 8, while a 4-byte one
  // fails (4 > 2) and leaves it at 6.
  if (n > m_iSize - m_iOffset) {
    setFailed();
    assertHandler(false, failure, __FILE__, line);
    return false;
  }
  if (n == 0) return true;
  if (m_bWriting)
    std::memcpy(m_pBuffer + m_iOffset, value, n);
  else
    std::memcpy(value, m_pBuffer + m_iOffset, n);
  m_iOffset += n;
  return true;
}

size_t SerialBuffer::serializeBytes(uint32_t& iNum, void* data) {
  // The result is the offset after the call, not the count copied; on failure it is the unchanged
  // offset.
  transfer(data, iNum, "Assertion Failed: m_iOffset + iNum <= m_iSize", __LINE__);
  return m_iOffset;
}

void SerialBuffer::serializeUInt32(uint32_t& value) {
  transfer(&value, sizeof value, "Assertion Failed: m_iOffset + sizeof(guint32) <= m_iSize", __LINE__);
}

void SerialBuffer::serializeInt32(int32_t& value) {
  transfer(&value, sizeof value, "Assertion Failed: m_iOffset + sizeof(gint32) <= m_iSize", __LINE__);
}

void SerialBuffer::serializeUInt16(uint16_t& value) {
  transfer(&value, sizeof value, "Assertion Failed: m_iOffset + sizeof(guint16) <= m_iSize", __LINE__);
}

void SerialBuffer::serializeInt16(int16_t& value) {
  transfer(&value, sizeof value, "Assertion Failed: m_iOffset + sizeof(gint16) <= m_iSize", __LINE__);
}

void SerialBuffer::serializeUInt8(uint8_t& value) {
  transfer(&value, sizeof value, "Assertion Failed: m_iOffset + sizeof(guint8) <= m_iSize", __LINE__);
}

void SerialBuffer::serializeInt8(int8_t& value) {
  transfer(&value, sizeof value, "Assertion Failed: m_iOffset + sizeof(gint8) <= m_iSize", __LINE__);
}

// The base is constructed before m_array, so it starts with a null buffer and receives the real
// storage in the body.
SerialNetworkInput::SerialNetworkInput() : SerialBuffer(nullptr, 0, false), m_array(1024) {
  setBuffer(m_array.data(), m_array.size(), false);
}

SerialNetworkOutput::SerialNetworkOutput() : SerialBuffer(nullptr, 0, true), m_array(1024) {
  setBuffer(m_array.data(), m_array.size(), true);
}
