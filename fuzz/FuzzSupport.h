#pragma once
// Shared set-up of the fuzz entry points (also used when a corpus is replayed by the tests):
// an assertion aborts at once so the fuzzer sees it (its message box opens no window), and log
// output is muted so the bad-input lines that parsers write for every malformed case do not slow
// the run down.
#include <cstddef>
#include <cstdint>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "platform/Output.h"

// The sink stands for the player: a message box opens no window (which would hold the fuzzer
// until someone pressed OK), so an assertion's box goes by and the assertion aborts.
inline void tavFuzzNoPlayer(OutputChannel, const char*, size_t, void*) {}

inline void tavFuzzInit() {
  static bool done = false;
  if (done) return;
  done = true;
  setAssertMainThread();
  setAssertMode(AssertMode::Abort);
  platformSetOutputMuted(true);
  platformSetOutputSink(&tavFuzzNoPlayer, nullptr);
}

// Aborts with a message when an invariant of the code under test does not hold.
#define TAV_FUZZ_CHECK(cond)                                                          \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      platformSetOutputMuted(false);                                                  \
      platformErrorOutput("fuzz check failed: " #cond "\n");                          \
      __builtin_trap();                                                               \
    }                                                                                 \
  } while (0)

// A writing serializer that writes nothing and checks what the element writers do: every end
// matches a begin, and every attribute has a name and a value inside an element.
class NestingCheckWriter : public Serializer {
public:
  bool isWriting() const override { return true; }
  size_t serializeBytes(uint32_t&, void*) override { return 0; }
  void serializeUInt32(uint32_t&) override {}
  void serializeInt32(int32_t&) override {}
  void serializeUInt16(uint16_t&) override {}
  void serializeInt16(int16_t&) override {}
  void serializeUInt8(uint8_t&) override {}
  void serializeInt8(int8_t&) override {}
  bool beginElement(const char*) override {
    ++depth;
    return true;
  }
  void endElement() override {
    TAV_FUZZ_CHECK(depth > 0);
    --depth;
  }
  bool writeAttribute(const char* name, const char* value) override {
    TAV_FUZZ_CHECK(depth > 0 && name && value);
    return true;
  }
  int depth = 0;
};
