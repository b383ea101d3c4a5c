/*
 * Owns one file's bytes from load or serialize until unload or destruction. Both ways in drop the
 * old bytes first, and blocks are released through freeResourceBuffer, which asks an installed
 * allocator before the engine heap. The file name from setPath also decides whether destruction
 * calls the sound hook.
 */
#include "engine/files/DataResource.h"

#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"

namespace {
DataResourceSoundStopHook s_soundStopHook = nullptr;
const ResourceBufferAllocator* s_bufferAllocator = nullptr;
}

void setDataResourceSoundStopHook(DataResourceSoundStopHook hook) { s_soundStopHook = hook; }
DataResourceSoundStopHook getDataResourceSoundStopHook() { return s_soundStopHook; }

void setResourceBufferAllocator(const ResourceBufferAllocator* allocator) { s_bufferAllocator = allocator; }

void* allocateResourceBuffer(size_t size) {
  if (s_bufferAllocator) return s_bufferAllocator->allocate(size ? size : 1);
  // The same alignment as readWholeFile's buffers, so one free serves both.
  return memoryAllocate(size ? size : 1, 16, kHeapCurrent);
}

void freeResourceBuffer(void* buffer) {
  if (!buffer) return;
  // A block from the engine heap can still be freed after an allocator is installed. The reverse
  // does not hold: an allocator must stay installed while its blocks live.
  if (s_bufferAllocator && s_bufferAllocator->release(buffer)) return;
  memoryFree(buffer);
}

DataResource::DataResource() : m_uSize(0), m_pData(nullptr) {}

DataResource::~DataResource() {
  // A sound may still be streaming from these bytes: stop it before they go.
  if (s_soundStopHook && (m_fileName.find(TavWString(".ogg")) >= 0 || m_fileName.find(TavWString(".wav")) >= 0)) {
    s_soundStopHook(getResID());
  }
  // The class is named because derived parts are already destroyed here, so no override could run.
  DataResource::unload();
}

void DataResource::unload() {
  freeResourceBuffer(m_pData);
  m_pData = nullptr;
  m_uSize = 0;
}

bool DataResource::load(void* data, size_t size) {
  // Frees the held buffer first, so data must not be that same buffer.
  unload();
  m_pData = data;
  m_uSize = data ? size : 0;
  return true;
}

void DataResource::setExtension(const TavWString&) {}

void DataResource::setPath(const TavWString& resID) {
  const int32_t length = static_cast<int32_t>(resID.length());
  int32_t slash = -1;
  for (int32_t i = length - 1; i >= 0; --i) {
    if (resID.charAt(static_cast<uint32_t>(i)) == '/') {
      slash = i;
      break;
    }
  }
  // For "a/b/c.png" the slash is at 3: the folder is "a/b" and the name, from 4 on, "c.png".
  if (slash < 0) {
    m_folder = TavWString();
    m_fileName = resID;
    return;
  }
  m_folder = resID.substring(0, slash);
  m_fileName = resID.substring(slash + 1, -1);
}

TavWString DataResource::getResID() const {
  if (m_folder.isEmptyString()) return m_fileName;
  return m_folder + "/" + m_fileName;
}

// The stored form is a 32-bit size followed by that many bytes, with nothing after a size of 0.
void DataResource::serialize(Serializer& serializer) {
  if (serializer.isWriting()) {
    uint32_t size = static_cast<uint32_t>(m_uSize);
    serializer.serializeUInt32(size);
    if (size != 0) serializer.serializeBytes(size, m_pData);
    return;
  }
  unload();
  uint32_t size = 0;
  serializer.serializeUInt32(size);
  if (size == 0) return;
  // The size comes from outside: never allocate more than the serializer can deliver.
  if (!serializer.checkCount(size, 1)) return;
  void* buffer = allocateResourceBuffer(size);
  if (!buffer) {
    serializer.setFailed();
    return;
  }
  serializer.serializeBytes(size, buffer);
  // The members are set only after a complete read, so a failure leaves the resource empty, not
  // half filled.
  if (serializer.hasFailed()) {
    freeResourceBuffer(buffer);
    return;
  }
  m_pData = buffer;
  m_uSize = size;
}
