#pragma once
#include <cstdint>
#include <cstring>

// What a controller posts to its actor: a type and eight 32-bit payload words whose meaning the
// posting controller defines (a ground target as two floats in words 0 and 1, a distance as a
// float in word 0, ...). The actor keeps its messages until the end of its next update.
struct ControllerMessage {
  static constexpr uint32_t kPayloadWords = 8;

  int32_t type = 0;
  uint32_t payload[kPayloadWords] = {};

  ControllerMessage() {}
  explicit ControllerMessage(int32_t messageType) : type(messageType) {}

  // word below kPayloadWords.
  void setFloat(uint32_t word, float value) { std::memcpy(&payload[word], &value, sizeof value); }
  float getFloat(uint32_t word) const {
    float value;
    std::memcpy(&value, &payload[word], sizeof value);
    return value;
  }
};
