#include "engine/files/DataRoots.h"

#include "engine/core/memory/MemoryCore.h"

namespace {

struct Roots {
  TavWString data;
  TavWString user;
  TavWString cache;
};

// Created on the first set and deleted by clearDataRoots; constant-initialised, so the roots read
// as empty before anything sets them.
Roots* s_pRoots = nullptr;

const TavWString& emptyRoot() {
  static const TavWString empty;
  return empty;
}

Roots& roots() {
  if (!s_pRoots) {
    SetHeap heap(kHeapGeneral);
    s_pRoots = new Roots();
  }
  return *s_pRoots;
}

}  // namespace

const TavWString& getDataRoot() { return s_pRoots ? s_pRoots->data : emptyRoot(); }
const TavWString& getUserRoot() { return s_pRoots ? s_pRoots->user : emptyRoot(); }
const TavWString& getCacheRoot() { return s_pRoots ? s_pRoots->cache : emptyRoot(); }
void setDataRoot(const TavWString& path) { roots().data = path; }
void setUserRoot(const TavWString& path) { roots().user = path; }
void setCacheRoot(const TavWString& path) { roots().cache = path; }

void clearDataRoots() {
  Roots* old = s_pRoots;
  s_pRoots = nullptr;
  delete old;
}
