#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/files/TavResource.h"

class Serializer;

// A resource holding the raw bytes of one data file. Serves the plain data extensions itself and
// is the base of every file-backed resource type (XML, JSON, string tables, images, sounds ...).
//
// The buffer is owned: load takes the caller's buffer without a copy, and unload frees it with
// the engine's free (tavFreeBuffer). Buffers handed in therefore come from readWholeFile or
// allocateResourceBuffer.
class DataResource : public TavResource {
public:
  DataResource();
  ~DataResource() override;

  TAV_CLASS_NAME(DataResource)

  void serialize(Serializer& serializer) override;

  // Frees the bytes; the size becomes 0.
  virtual void unload();
  // Unloads, then takes ownership of data (size bytes).
  virtual bool load(void* data, size_t size);
  // Told the lower-case extension before load; nothing to do here.
  virtual void setExtension(const TavWString& extension);

  size_t getDataSize() const { return m_uSize; }
  const void* getData() const { return m_pData; }
  void* getData() { return m_pData; }

  // Splits the ResID at its last "/" into folder and file name (no "/": the whole ResID is the
  // file name and the folder is empty).
  void setPath(const TavWString& resID);
  const TavWString& getFileName() const { return m_fileName; }
  const TavWString& getFolder() const { return m_folder; }
  // folder + "/" + file name, or the file name alone when there is no folder.
  TavWString getResID() const;

private:
  size_t m_uSize;
  void* m_pData;
  TavWString m_fileName;
  TavWString m_folder;
};

// Stops the sound that may still be playing from a resource's bytes (music and effects by the
// name folder + "/" + file name). Installed by the audio module; it must do nothing when the
// audio manager does not exist.
using DataResourceSoundStopHook = void (*)(const TavWString& name);
void setDataResourceSoundStopHook(DataResourceSoundStopHook hook);
DataResourceSoundStopHook getDataResourceSoundStopHook();

// A buffer a resource can own (freed by DataResource::unload). Null when size + extra overflows
// or the allocation fails.
void* allocateResourceBuffer(size_t size);
void freeResourceBuffer(void* buffer);

// Where allocateResourceBuffer takes its blocks: the engine heap unless one of these is
// installed (a test harness that places every block right before an inaccessible page, so a
// parser reading past its buffer faults at once). release answers whether the block was its own;
// others go back to the engine heap. Null restores the engine heap.
struct ResourceBufferAllocator {
  void* (*allocate)(size_t size);
  bool (*release)(void* buffer);
};
void setResourceBufferAllocator(const ResourceBufferAllocator* allocator);
