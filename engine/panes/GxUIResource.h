#pragma once
#include <cstddef>

#include "engine/files/DataResource.h"

// A ".arc" pane-layout archive: its bytes kept whole (nothing here reads them) and the pane
// runtime's handle for the archive. This platform has no pane runtime: the handle is a one-byte
// placeholder from heap 6 (Slow Gfx), owned, and release does nothing.
class GxUIResource : public DataResource {
public:
  TAV_CLASS_NAME(GxUIResource)

  GxUIResource();
  ~GxUIResource() override;

  void unload() override;
  // The handle stays null when its byte could not be allocated.
  void* getHandle() const { return m_pHandle; }
  // Frees what the pane runtime made of the archive; nothing on this platform.
  void release() {}
  // The extension does not matter to a layout archive.
  void setExtension(const TavWString&) override {}

  // Maps "arc" to this class (the class factory must know it).
  static void registerType();

private:
  char* m_pHandle;  // the pane runtime's archive object (placeholder)
};
