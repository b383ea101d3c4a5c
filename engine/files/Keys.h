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

// The Blowfish key of encrypted XML (".exml") files: an identifier in dotted form, 17 bytes
// (the terminating zero is not part of the key).
constexpr char kXmlKey[] = "com.lanternhollow";
constexpr size_t kXmlKeyLength = sizeof(kXmlKey) - 1;
static_assert(kXmlKeyLength == 17, "the encrypted-XML key is 17 bytes");

// The profile seal: the upper-case MD5 of this text followed by the profile's JSON text. 23
// ASCII characters: letters, digits and one underscore.
constexpr char kProfileSealKey[] = "LanternHollow_Profile07";
constexpr size_t kProfileSealKeyLength = sizeof(kProfileSealKey) - 1;
static_assert(kProfileSealKeyLength == 23, "the profile seal key is 23 characters");

// The decoded-texture cache: files are named by the MD5 of this salt followed by the image bytes.
// Five ASCII characters.
constexpr char kTextureCacheSalt[] = "LHtx1";
constexpr size_t kTextureCacheSaltLength = sizeof(kTextureCacheSalt) - 1;
static_assert(kTextureCacheSaltLength == 5, "the texture cache salt is 5 characters");
