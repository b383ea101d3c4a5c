#pragma once
#include <cstddef>

#include "engine/core/containers/Array.h"
#include "engine/core/math/MD5.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/JOM.h"

// The profile file, "WendrickVN.per" in the user folder, byte for byte:
//
//   | bytes          | what                                                                 |
//   |----------------|----------------------------------------------------------------------|
//   | 0 .. n-1       | the JSON text of the profile document's root object: UTF-8, no BOM,  |
//   |                | no white space, no terminating zero, no line end (JOM's writer:      |
//   |                | members in key order, integral numbers exact)                        |
//   | n .. n+31      | the seal: MD5 of kProfileSealKey (23 bytes) followed by the n text   |
//   |                | bytes, as 32 upper-case hexadecimal digits                           |
//
// A file is accepted only when its last 32 bytes equal the seal of the bytes before them (case
// matters), those bytes parse as one JSON object, and the document has the profile store's
// shape: "profiles", when present, is an array whose every element is an object, and a
// profile's "data", when present, is an object. Anything else is treated as an unsealed file.
// The key is a build-time constant shared with tavtool; it is never written or logged.

constexpr char kProfileFileName[] = "WendrickVN.per";
constexpr size_t kProfileSealSize = 32;

// The seal of a text: 32 upper-case hexadecimal digits and a terminating zero.
void computeProfileSeal(const void* text, size_t length, char out[TavMD5::kHexSize]);

// Why a file was accepted or not.
enum class ProfileFileStatus {
  Sealed,     // accepted
  Missing,    // no file or an empty one
  TooShort,   // fewer bytes than a seal
  BadSeal,    // the last 32 bytes are not the seal of the rest
  BadText,    // sealed, but the text is not a JSON object
  BadShape,   // sealed JSON, but not shaped like a profile document
};
const char* describeProfileFileStatus(ProfileFileStatus status);

// True when the document has the shape described above.
bool isProfileDocumentShaped(const JOM::Object& root);

// Checks a whole file's bytes and parses the sealed text into doc (its old root is replaced).
// Only Sealed leaves a document in doc; otherwise its root is null.
ProfileFileStatus readSealedProfile(const void* bytes, size_t size, JOM& doc);

// Why a write of the profile file failed.
struct ProfileWriteFailure {
  const char* step = nullptr;  // the writer's step ("target", "open", "write", ...), or "text"
  int error = 0;               // the system's error number; 0 when none was given
  TavWString folder;           // the folder the write tried, with its "/"; empty when not known
};

// Writes the sealed file of root to path through AtomicFileWriter: the old file is replaced only
// by a complete one, a link to a regular file at path is written through (the link stays), and
// anything else at path that is no regular file is refused and left as it is (step "target").
// False (with one log line) when any step fails; an old file is then kept, and failure, when
// given, says why. movedAside, when given, is the file a link at path led to before it was moved
// aside (moveFileAside): while the link leads to nothing there, the file is made again in its place.
bool writeSealedProfile(const TavWString& path, const JOM::Object& root, ProfileWriteFailure* failure = nullptr,
                        const TavWString& movedAside = TavWString());

// The whole sealed file of root (its text and its seal) in out; false when the document could not
// be written as text (out is then empty). What writeSealedProfile writes.
bool sealProfileDocument(const JOM::Object& root, TavArray<char>& out);
