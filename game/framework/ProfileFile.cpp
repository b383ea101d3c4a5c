/*
 * Turns a profile document into sealed bytes and back: the JSON text, directly followed by the hex
 * digits of an MD5 over a key and that text. Reading checks size, seal, syntax and shape in that
 * order, and the first check to fail gives the status. Writing builds text and seal in memory
 * first, so a document that cannot be sealed never reaches the file.
 */
#include "game/framework/ProfileFile.h"

#include <cerrno>
#include <cstring>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/Keys.h"

// Reading and writing both depend on this order, key before text; changing it would make files
// already written fail with BadSeal.
void computeProfileSeal(const void* text, size_t length, char out[TavMD5::kHexSize]) {
  TavMD5 md5;
  md5.update(kProfileSealKey, kProfileSealKeyLength);
  md5.update(text, length);
  uint8_t digest[TavMD5::kDigestSize];
  md5.final(digest);
  TavMD5::toHexString(digest, out);
}

const char* describeProfileFileStatus(ProfileFileStatus status) {
  switch (status) {
    case ProfileFileStatus::Sealed: return "sealed";
    case ProfileFileStatus::Missing: return "no file";
    case ProfileFileStatus::TooShort: return "too short to hold a seal";
    case ProfileFileStatus::BadSeal: return "the seal does not match the text";
    case ProfileFileStatus::BadText: return "the sealed text is not a JSON object";
    case ProfileFileStatus::BadShape: return "the sealed document is not shaped like a profile";
  }
  // Reached only by a value outside the enumeration.
  return "unknown";
}

// A document without "profiles" passes, and so does a profile without "data".
// {"profiles":[{"data":{}},{}]} is accepted; {"profiles":[{"data":5}]} and {"profiles":[5]} are
// not.
bool isProfileDocumentShaped(const JOM::Object& root) {
  const JOM::Value* profiles = root.getValue(TavWString("profiles"));
  if (!profiles) return true;
  if (profiles->getKind() != JOM::KindArray) return false;
  const JOM::Array* list = root.getArray(TavWString("profiles"));
  const TavWString dataKey("data");
  for (uint32_t i = 0; i < list->size(); ++i) {
    const JOM::Object* profile = list->getObject(i);
    if (!profile) return false;
    if (profile->getValue(dataKey) && !profile->getObject(dataKey)) return false;
  }
  return true;
}

ProfileFileStatus readSealedProfile(const void* bytes, size_t size, JOM& doc) {
  // Cleared first, so every result but Sealed leaves doc without a root and no old document
  // survives a failed read.
  doc.setRoot(nullptr);
  if (!bytes || size == 0) return ProfileFileStatus::Missing;
  // A file of exactly the seal's size goes on, with an empty text, to the seal check.
  if (size < kProfileSealSize) return ProfileFileStatus::TooShort;
  const char* text = static_cast<const char*>(bytes);
  const size_t textSize = size - kProfileSealSize;
  char seal[TavMD5::kHexSize];
  computeProfileSeal(text, textSize, seal);
  if (std::memcmp(seal, text + textSize, kProfileSealSize) != 0) return ProfileFileStatus::BadSeal;
  // Only the sealed bytes are parsed: the parser never reads into the seal.
  JOM::StringReader reader(text, textSize);
  if (!doc.parse(reader)) {
    doc.setRoot(nullptr);
    return ProfileFileStatus::BadText;
  }
  if (!isProfileDocumentShaped(*doc.getRoot())) {
    doc.setRoot(nullptr);
    return ProfileFileStatus::BadShape;
  }
  return ProfileFileStatus::Sealed;
}

// On success out holds text and seal with no 0 byte at the end; on failure it is empty.
bool sealProfileDocument(const JOM::Object& root, TavArray<char>& out) {
  out.clear();
  root.toJSONUtf8(out);
  // "{}" comes back as 3 bytes with its 0, which gives a textSize of 2.
  const size_t textSize = out.size() ? out.size() - 1 : 0;  // without the 0 byte
  // An object is never empty text ("{}" at least): the writer ran out of memory.
  if (textSize == 0) {
    out.clear();
    return false;
  }
  char seal[TavMD5::kHexSize];
  computeProfileSeal(out.data(), textSize, seal);
  // The seal takes the place of the 0 byte.
  if (!out.setSize(static_cast<uint32_t>(textSize + kProfileSealSize))) {
    out.clear();
    return false;
  }
  // data() is asked for again because setSize may have moved the storage.
  std::memcpy(out.data() + textSize, seal, kProfileSealSize);
  return true;
}

bool writeSealedProfile(const TavWString& path, const JOM::Object& root, ProfileWriteFailure* failure,
                        const TavWString& movedAside) {
  TavArray<char> sealed;
  if (!sealProfileDocument(root, sealed)) {
    logMessage("ERROR: Profile: could not save \"%s\": the document could not be written as text",
               TavWStringToChar(path).c_str());
    if (failure) *failure = ProfileWriteFailure{"text", ENOMEM, TavWString()};
    return false;
  }
  AtomicFileWriter writer(path);
  if (!movedAside.isEmptyString()) writer.allowLinkToNothing(movedAside);
  // The text, then its seal.
  const size_t textSize = sealed.size() - kProfileSealSize;
  // The chain stops at the first step that fails, so commit runs only after both parts were
  // written.
  if (writer.begin() && writer.write(sealed.data(), textSize) &&
      writer.write(sealed.data() + textSize, kProfileSealSize) && writer.commit()) {
    return true;
  }
  if (failure) {
    // The folder the write tried: through a link, the folder of the file it leads to; for a node
    // refused at the name, the folder of the name, which the player is told of.
    const bool refused = writer.getFailedStep() && std::strcmp(writer.getFailedStep(), "target") == 0;
    const TavWString tried = refused || writer.getTargetPath().isEmptyString() ? path : writer.getTargetPath();
    // Ends at the last slash: "/a/b/p" has slashes at 0, 2 and 4, and the folder becomes "/a/b/".
    // Without a slash it stays -1 and the folder is reported empty.
    int32_t slash = -1;
    for (int32_t at = tried.find(TavWString("/")); at >= 0; at = tried.find(TavWString("/"), at + 1)) slash = at;
    *failure = ProfileWriteFailure{writer.getFailedStep(), writer.getFailedError(),
                                   slash >= 0 ? tried.substring(0, slash + 1) : TavWString()};
  }
  return false;
}
