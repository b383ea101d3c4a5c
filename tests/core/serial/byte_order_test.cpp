// Fixed byte-order loads and stores, at every alignment.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/serial/ByteOrder.h"

TEST(ByteOrder, LoadsAndStoresInBothOrdersAtAnyAlignment) {
  uint8_t buffer[8] = {0};
  // Offsets 0 to 3 cover each alignment of a 32-bit word, and the last one ends at byte 7 of 8.
  for (int offset = 0; offset < 4; ++offset) {
    uint8_t* p = buffer + offset;
    storeLE32(p, 0x11223344u);
    EXPECT_EQ(p[0], 0x44);
    EXPECT_EQ(p[3], 0x11);
    EXPECT_EQ(loadLE32(p), 0x11223344u) << "offset " << offset;
    // The bytes lie as 44 33 22 11, so reading them in the other order gives the reversed value.
    EXPECT_EQ(loadBE32(p), 0x44332211u) << "offset " << offset;
    storeBE32(p, 0xA1B2C3D4u);
    EXPECT_EQ(p[0], 0xA1);
    EXPECT_EQ(p[3], 0xD4);
    EXPECT_EQ(loadBE32(p), 0xA1B2C3D4u) << "offset " << offset;
    EXPECT_EQ(loadLE32(p), 0xD4C3B2A1u) << "offset " << offset;
  }
}
