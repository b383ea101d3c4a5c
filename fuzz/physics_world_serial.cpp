// A physics world read from an arbitrary serial stream (its environment, then its bodies), then
// stepped: the body count is checked against the bytes before any body is made, every body read
// is listed and owned by the world, and the steps run to their end on whatever was read.
#include <vector>

#include "engine/core/serial/SerialBuffer.h"
#include "engine/kernel/EventManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr int kSteps = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  if (size > kMaxInput) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  PhysicsManager* world = new PhysicsManager();
  SerialBuffer in(bytes.data(), bytes.size(), false);
  world->serialize(in);
  // No body is made for bytes the stream does not hold: each takes at least a full state pair.
  TAV_FUZZ_CHECK(world->getActors().size() <= size / (2 * PhysicsState::kSerialBytes) + 1);
  for (int i = 0; i < kSteps; ++i) world->update(16);
  // Reading again into the filled world replaces its bodies.
  SerialBuffer again(bytes.data(), bytes.size(), false);
  world->serialize(again);
  world->update(16);
  EventManager::retireManager(world);
  return 0;
}
