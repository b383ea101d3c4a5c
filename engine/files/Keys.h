#pragma once
#include <cstddef>
#include <cstdint>

// The build-time constants shared by the engine and tavtool. They obfuscate shipped data; they
// are not security and nothing claims secrecy. Never log them.

// The archive phrase: 13 capital letters. The archive directory key is derived from its MD5
// digest and each archive's salt.
constexpr char kArchivePhrase[] = "QUILLANDLAMPS";
constexpr size_t kArchivePhraseLength = sizeof(kArchivePhrase) - 1;
static_assert(kArchivePhraseLength == 13, "the archive phrase is 13 letters");

// The Blowfish key of encrypted XML (".exml") files: 16 bytes.
constexpr uint8_t kXmlKey[] = {0x5A, 0x71, 0xC3, 0x0E, 0x9B, 0x24, 0xE8, 0x47,
                               0xD6, 0x13, 0x8F, 0x62, 0xB0, 0x3D, 0x7C, 0xA5};
constexpr size_t kXmlKeyLength = sizeof(kXmlKey);

// The profile seal: the upper-case MD5 of this text followed by the profile's JSON text.
constexpr char kProfileSealKey[] = "TavProfileSeal:lantern-moth-1907";

// The decoded-texture cache: files are named by the MD5 of this salt followed by the image bytes.
constexpr char kTextureCacheSalt[] = "TavTextureCache:v1:copper-fern";
