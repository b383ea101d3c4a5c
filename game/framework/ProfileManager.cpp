/*
 * Holds the player's options and progress in one JSON document and moves it between memory and the
 * sealed profile file. The constructor loads: the bytes are checked and parsed, or a fresh
 * document takes their place, and applyDefaults then adds what is missing, so the accessors can
 * rely on a root and a profile list. Setters change only the document. save writes it and hands
 * the outcome to noteSaveResult, whose flags decide whether the player is told at once or by
 * tellFailedLeave at the end. An unreadable file blocks saving until it has been moved aside.
 */
#include "game/framework/ProfileManager.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "game/framework/ProfileFile.h"
#include "platform/Output.h"

// These strings are the member names inside the saved file: after a change, an existing file's
// value under the old name is no longer read and the default applies instead.
const char* const ProfileManager::kMusicVolumeKey = "musicvol";
const char* const ProfileManager::kSfxVolumeKey = "sfxvol";
const char* const ProfileManager::kGammaKey = "gamma";
const char* const ProfileManager::kRenderQualityKey = "renderQ";
const char* const ProfileManager::kCursorKey = "cursor";
const char* const ProfileManager::kFullscreenKey = "fullscreen";
const char* const ProfileManager::kLanguageKey = "language";
const char* const ProfileManager::kCurrentProfileKey = "curprofile";
const char* const ProfileManager::kProfilesKey = "profiles";
const char* const ProfileManager::kNameKey = "name";
const char* const ProfileManager::kDataKey = "data";

bool ProfileManager::s_bProfileLoaded = false;

namespace {

// The numeric options and their defaults, in the order they are added.
struct OptionDefault {
  const char* key;
  double value;
};
// applyDefaults fills gaps from this table and readSavedFullScreen takes its fallback from it, so
// a changed default reaches both.
const OptionDefault kOptionDefaults[] = {
    {ProfileManager::kMusicVolumeKey, 0.5}, {ProfileManager::kSfxVolumeKey, 0.5},
    {ProfileManager::kGammaKey, 0.5},       {ProfileManager::kRenderQualityKey, 1.0},
    {ProfileManager::kCursorKey, 0.0},      {ProfileManager::kFullscreenKey, 1.0},
};
constexpr float kResetVolume = 0.5f;

// An option's default from the table above (0 for a key it does not list).
float optionDefault(const char* key) {
  // Keys are compared by their text, not by pointer. "fullscreen" gives 1.0f, while "language",
  // which is no number, is not listed and gives 0.
  for (const OptionDefault& option : kOptionDefaults)
    if (std::strcmp(option.key, key) == 0) return static_cast<float>(option.value);
  return 0.0f;
}

// A JOM getString result as a value: the text, or empty when there is none.
TavWString takeText(TavWString* text) {
  // Takes ownership of the string, so callers can pass a getString result straight in; a null
  // pointer is allowed.
  std::unique_ptr<TavWString> owned(text);
  return owned ? *owned : TavWString();
}

}  // namespace

// The name an unreadable profile file is moved to: its own name, ".unreadable-" and the local
// date and time, "20261215-134502".
TavWString unreadableSuffix() {
  const time_t now = time(nullptr);
  struct tm local;
  // The initial text stays when the local time cannot be had, so the suffix always ends in
  // something readable. A normal stamp takes 15 characters and the terminating zero.
  char stamp[32] = "unknown-time";
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return TavWString(".unreadable-") + stamp;
}

// All flags are set before load runs, because load overwrites some of them. The first document
// exists only so that newDocument has one to delete, and the status text starts as an empty string
// because it is printed with %s.
ProfileManager::ProfileManager()
    : m_pDocument(new JOM()),
      m_bLastSaveFailed(false),
      m_bFailureTold(false),
      m_bLeaving(false),
      m_bLeaveTold(false),
      m_bSavedGameOnDisk(false),
      m_bUnreadableOnDisk(false),
      m_unreadableStatus("") {
  load();
}

ProfileManager::~ProfileManager() { delete m_pDocument; }

TavWString ProfileManager::getProfilePath() const {
  ResourceManager* resources = ResourceManager::peekInstance();
  if (!resources || resources->getUserPath().isEmptyString()) return TavWString();
  return resources->getUserPath() + kProfileFileName;
}

bool ProfileManager::load() {
  TavWString path = getProfilePath();
  size_t size = 0;
  // Without a known user folder loadDocument gets null bytes; a Missing result gives a fresh
  // document and moves nothing aside.
  void* bytes = path.isEmptyString() ? nullptr : readWholeFile(path, size);
  const ProfileFileStatus status = loadDocument(bytes, size);
  if (bytes) memoryFree(bytes);
  m_bSavedGameOnDisk = status == ProfileFileStatus::Sealed;
  m_bUnreadableOnDisk = false;
  if (status != ProfileFileStatus::Sealed && status != ProfileFileStatus::Missing) {
    // The player's file is kept whole under a name of its own before anything can replace it.
    m_unreadableStatus = describeProfileFileStatus(status);
    // Set before the attempt, because moveUnreadableFileAside clears it only on success. If the
    // move fails the flag stays, and writeProfile tries again before it writes.
    m_bUnreadableOnDisk = true;
    moveUnreadableFileAside(path);
  }
  return s_bProfileLoaded;
}

bool ProfileManager::readSavedFullScreen() {
  SetHeap heap(kHeapGeneral);
  // What the store would hold after its load: the file's value, else the default.
  float value = optionDefault(kFullscreenKey);
  ResourceManager* resources = ResourceManager::peekInstance();
  size_t size = 0;
  void* bytes = resources && !resources->getUserPath().isEmptyString()
                    ? readWholeFile(resources->getUserPath() + kProfileFileName, size)
                    : nullptr;
  if (bytes) {
    JOM document;
    const TavWString key(kFullscreenKey);
    // The getValue test tells a missing option from a stored 0. A missing one keeps the default 1,
    // and 1 > 0.5 gives true; a stored 0 is read as 0 and gives false.
    if (readSealedProfile(bytes, size, document) == ProfileFileStatus::Sealed && document.getRoot()->getValue(key)) {
      value = document.getRoot()->getFloat(key);
    }
    memoryFree(bytes);
  }
  return value > 0.5f;
}

// Changes the document and s_bProfileLoaded only. What is known about the file on disk
// (m_bSavedGameOnDisk, m_bUnreadableOnDisk) stays as it was, since these bytes need not come from
// there.
bool ProfileManager::loadFromBytes(const void* bytes, size_t size) {
  const ProfileFileStatus status = loadDocument(bytes, size);
  if (status != ProfileFileStatus::Sealed && status != ProfileFileStatus::Missing) {
    logMessage("WARNING: Profile: the profile file is ignored (%s); starting fresh", describeProfileFileStatus(status));
  }
  return s_bProfileLoaded;
}

// Replaces the document whatever the result, so pointers taken earlier from getRoot, getData or
// getCurrentProfile are invalid after it.
ProfileFileStatus ProfileManager::loadDocument(const void* bytes, size_t size) {
  SetHeap heap(kHeapGeneral);
  newDocument();
  ProfileFileStatus status = readSealedProfile(bytes, size, *m_pDocument);
  // A failed read starts over with an empty document, so the defaults are never mixed with parts
  // of a rejected one.
  if (status != ProfileFileStatus::Sealed) newDocument();
  applyDefaults();
  // False for a missing file too, so it does not tell a first run from a rejected file; the
  // returned status does.
  s_bProfileLoaded = status == ProfileFileStatus::Sealed;
  return status;
}

bool ProfileManager::moveUnreadableFileAside(const TavWString& path, int* moveError) {
  SetHeap heap(kHeapGeneral);
  TavWString aside, moved;
  errno = 0;
  if (moveFileAside(path, unreadableSuffix(), aside, &moved)) {
    m_bUnreadableOnDisk = false;
    // A link at the profile's name stays, and the next save makes its file again.
    m_movedThroughLink = moved == path ? TavWString() : moved;
    // The name after the last "/" and the folder before it: the player is told both.
    int32_t nameStart = 0;
    // Steps from slash to slash until none is left, so nameStart ends just after the last one. For
    // "/a/b" the slashes are at 0 and 2, nameStart becomes 3, the name is "b" and the folder
    // "/a/". Without a slash it stays 0: the whole text is the name and the folder is empty.
    for (int32_t at = aside.find(TavWString("/")); at >= 0; at = aside.find(TavWString("/"), at + 1))
      nameStart = at + 1;
    m_keptFileName = aside.substring(nameStart);
    m_keptFileFolder = aside.substring(0, nameStart);
    logMessage("WARNING: Profile: the profile file is ignored (%s); it is kept as \"%s\" and the game starts fresh",
               m_unreadableStatus, TavWStringToChar(aside).c_str());
    return true;
  }
  // Copied before the logging and text conversion below, which may change errno.
  const int error = errno;
  if (moveError) *moveError = error;
  logMessage("ERROR: Profile: the profile file is ignored (%s), and \"%s\" could not be moved aside (%s); no "
             "save replaces it",
             m_unreadableStatus, TavWStringToChar(path).c_str(), error ? std::strerror(error) : "no reason given");
  return false;
}

// Name and folder are forgotten together, so a caller that passes no folder cannot ask for it
// later. When nothing is pending, a given folder is set to empty as well.
TavWString ProfileManager::takeKeptFileName(TavWString* folder) {
  TavWString name = m_keptFileName;
  if (folder) *folder = m_keptFileFolder;
  m_keptFileName = TavWString();
  m_keptFileFolder = TavWString();
  return name;
}

bool ProfileManager::save(SaveTelling telling) {
  ProfileWriteFailure failure;
  const bool saved = writeProfile(failure);
  noteSaveResult(saved, failure, telling);
  return saved;
}

// The order matters: first the path, then any unreadable file out of the way, then the write. Each
// early return fills failure with its own step name, from which noteSaveResult later composes the
// player's texts.
bool ProfileManager::writeProfile(ProfileWriteFailure& failure) {
  TavWString path = getProfilePath();
  if (path.isEmptyString()) {
    logMessage("ERROR: Profile: no user folder is known; the profile is not saved");
    failure = ProfileWriteFailure{"folder", ENOENT, TavWString()};
    return false;
  }
  SetHeap heap(kHeapGeneral);
  // An unreadable file that could not be moved aside at the load is tried once more; while it
  // stays, nothing is written over it.
  if (m_bUnreadableOnDisk) {
    int error = 0;
    if (!moveUnreadableFileAside(path, &error)) {
      failure = ProfileWriteFailure{"move aside", error, TavWString()};
      return false;
    }
  }
  if (!writeSealedProfile(path, *getRoot(), &failure, m_movedThroughLink)) return false;
  // Cleared only after a successful write. After a failed one the moved file's old path is still
  // needed, so that the next save can make the file again through the link.
  m_movedThroughLink = TavWString();
  return true;
}

// Runs after every save, successful or not. On failure it settles m_bSavedGameOnDisk before
// composing the texts, because they are given that flag, and it stores texts and path before
// deciding whether to show anything.
void ProfileManager::noteSaveResult(bool saved, const ProfileWriteFailure& failure, SaveTelling telling) {
  m_bLastSaveFailed = !saved;
  if (saved) {
    // Success re-arms both tellings: after fail, fail, success, fail, the player is told at the
    // first and the last failure, not at the second.
    m_bFailureTold = false;
    m_bLeaveTold = false;
    m_bSavedGameOnDisk = true;
    m_failureTexts = SaveFailureTexts();
    m_failedPath.clear();
    return;
  }
  SetHeap heap(kHeapGeneral);
  ResourceManager* resources = ResourceManager::peekInstance();
  // The folder the write tried: the user folder, or the folder of the file a link there leads to.
  const TavWString folder = !failure.folder.isEmptyString() ? failure.folder
                            : resources                     ? resources->getUserPath()
                                                            : TavWString();
  // A node that is no file at the profile's name holds no saved game.
  if (classifySaveFailure(failure) == SaveFailureCause::kNotAFile) m_bSavedGameOnDisk = false;
  // The step that failed has logged its ERROR line, naming the file; the leave's line names it
  // again after the shut-down, when no folder is known any more.
  m_failedPath = TavWStringToChar(getProfilePath()).c_str();
  // Before the player has chosen a language, the boxes speak every shipped language.
  m_failureTexts = getLanguage().isEmptyString() ? composeSaveFailureTextsInEveryLanguage(folder, failure, m_bSavedGameOnDisk)
                                                 : composeSaveFailureTexts(folder, failure, m_bSavedGameOnDisk);
  // During the leave, or when the player already knows, no box appears, but the texts and path
  // just stored are the newest ones for tellFailedLeave and getLastSaveFailure.
  if (m_bLeaving || m_bFailureTold) return;
  // Set for kCaller too: the caller's own words count as the telling, so a following failure with
  // kNotice shows no box either.
  m_bFailureTold = true;
  if (telling == SaveTelling::kNotice) {
    platformMessageBox(kMessageBoxWarning, m_failureTexts.caption.c_str(), m_failureTexts.text.c_str());
  }
}

// Relies on what noteSaveResult stored and asks for no folder, so it still works after the
// shut-down. A second call logs the line again and returns true, but shows no second box.
bool ProfileManager::tellFailedLeave() {
  if (!m_bLastSaveFailed) return false;
  if (m_failedPath.empty()) {
    logMessage("ERROR: Profile: the game ends without saving the latest progress: no user folder is known; %s",
               m_bSavedGameOnDisk ? "the last saved game is kept" : "no saved game exists");
  } else {
    logMessage("ERROR: Profile: the game ends without saving the latest progress in \"%s\"; %s", m_failedPath.c_str(),
               m_bSavedGameOnDisk ? "the last saved game is kept" : "no saved game exists");
  }
  // Separate from m_bFailureTold: a notice shown during play does not suppress this box, because
  // ending the game now loses the progress for good.
  if (!m_bLeaveTold) {
    m_bLeaveTold = true;
    platformMessageBox(kMessageBoxWarning, m_failureTexts.leaveCaption.c_str(), m_failureTexts.leaveText.c_str());
  }
  return true;
}

// The new document may have no root, and the accessors use getRoot unchecked, so applyDefaults has
// to run before any of them is called.
void ProfileManager::newDocument() {
  SetHeap heap(kHeapGeneral);
  delete m_pDocument;
  m_pDocument = new JOM();
}

void ProfileManager::applyDefaults() {
  SetHeap heap(kHeapGeneral);
  JOM::Object* root = getRoot();
  if (!root) {
    m_pDocument->setRoot(new JOM::Object());
    root = getRoot();
  }
  for (const OptionDefault& option : kOptionDefaults) {
    TavWString key(option.key);
    // Presence is tested, not the value, so a stored 0 stays 0. The same holds for the empty
    // language and the empty profile names below.
    if (!root->getValue(key)) root->insertValue(key, new JOM::ValueNum(option.value));
  }
  TavWString languageKey(kLanguageKey);
  if (!root->getValue(languageKey)) root->insertValue(languageKey, new JOM::ValueString(TavWString()));

  TavWString profilesKey(kProfilesKey);
  // getArray gives nothing for a missing member and for one that is no array; replaceMember serves
  // both, as it removes a wrong value before adding the empty array.
  if (!root->getArray(profilesKey)) replaceMember(root, profilesKey, new JOM::ValueArray());
  // Fetched again because the array may just have been created. A list of two profiles then gets
  // three more; a list of seven keeps its seven.
  JOM::Array* profiles = root->getArray(profilesKey);
  const TavWString nameKey(kNameKey), dataKey(kDataKey);
  while (profiles->size() < kDefaultProfileCount) profiles->add(new JOM::ValueObj());
  // Profiles past the fifth get their members too, so that one chosen as the current profile
  // keeps what is stored in it.
  for (uint32_t index = 0; index < profiles->size(); ++index) {
    JOM::Object* profile = profiles->getObject(index);
    if (!profile) continue;  // a loaded document is shaped: every element is an object
    if (!profile->getValue(nameKey)) profile->insertValue(nameKey, new JOM::ValueString(TavWString()));
    if (!profile->getValue(dataKey)) profile->insertValue(dataKey, new JOM::ValueObj());
  }
}

// ---- options ----

float ProfileManager::getOption(const char* key) const { return getRoot()->getFloat(TavWString(key)); }

// Changes the document only; the file follows at the next save. Widening the float to double is
// exact.
void ProfileManager::setOption(const char* key, float value) {
  replaceMember(getRoot(), TavWString(key), new JOM::ValueNum(static_cast<double>(value)));
}

TavWString ProfileManager::getLanguage() const { return takeText(getRoot()->getString(TavWString(kLanguageKey))); }

// An empty language means none chosen yet, and noteSaveResult then words its boxes in every
// shipped language.
void ProfileManager::setLanguage(const TavWString& language) {
  replaceMember(getRoot(), TavWString(kLanguageKey), new JOM::ValueString(language));
}

// ---- profiles ----

JOM::Array* ProfileManager::getProfiles() const { return getRoot()->getArray(TavWString(kProfilesKey)); }

uint32_t ProfileManager::getProfileCount() const {
  JOM::Array* profiles = getProfiles();
  return profiles ? profiles->size() : 0;
}

// Not a plain read: it creates a missing index and corrects one out of range in the document. With
// five profiles a stored 9 becomes 4 and a stored -2 becomes 0.
int32_t ProfileManager::getCurrentProfileIndex() {
  JOM::Object* root = getRoot();
  TavWString key(kCurrentProfileKey);
  if (!root->getValue(key)) root->insertValue(key, new JOM::ValueNum(0.0));
  int32_t index = root->getInt(key);
  // Signed on purpose: with no profiles, count - 1 must be -1 and not a huge unsigned number.
  const int32_t count = static_cast<int32_t>(getProfileCount());
  int32_t clamped = index;
  if (clamped > count - 1) clamped = count - 1;
  // Comes after the upper bound, so that an empty list, where that bound gives -1, still ends at
  // 0.
  if (clamped < 0) clamped = 0;
  if (clamped != index) replaceMember(root, key, new JOM::ValueNum(static_cast<double>(clamped)));
  return clamped;
}

void ProfileManager::setCurrentProfileIndex(int32_t index) {
  const int32_t count = static_cast<int32_t>(getProfileCount());
  if (index > count - 1) index = count - 1;
  if (index < 0) index = 0;
  replaceMember(getRoot(), TavWString(kCurrentProfileKey), new JOM::ValueNum(static_cast<double>(index)));
}

JOM::Object* ProfileManager::getCurrentProfile() {
  int32_t index = getCurrentProfileIndex();
  JOM::Array* profiles = getProfiles();
  // Needed for an empty list, where the clamped index is 0 although no element 0 exists.
  if (!profiles || static_cast<uint32_t>(index) >= profiles->size()) return nullptr;
  return profiles->getObject(static_cast<uint32_t>(index));
}

TavWString ProfileManager::getProfileName() {
  JOM::Object* profile = getCurrentProfile();
  return profile ? takeText(profile->getString(TavWString(kNameKey))) : TavWString();
}

void ProfileManager::setProfileName(const TavWString& name) {
  if (JOM::Object* profile = getCurrentProfile()) {
    replaceMember(profile, TavWString(kNameKey), new JOM::ValueString(name));
  }
}

// Null when there is no current profile or it has no data object. The progress getters turn that
// into false, 0 or an empty text, and the setters leave it to replaceMember.
JOM::Object* ProfileManager::getData() {
  JOM::Object* profile = getCurrentProfile();
  return profile ? profile->getObject(TavWString(kDataKey)) : nullptr;
}

// Empties the data object in place instead of replacing it. The two volumes are options at the
// root, so resetting one profile changes them for all profiles.
void ProfileManager::resetProfile() {
  if (JOM::Object* data = getData()) {
    while (data->begin() != data->end()) {
      // The key is copied because it lies inside the member that removeMember takes out. The loop
      // starts from begin() each time, so no iterator is used after a removal.
      TavWString key = data->begin()->key;
      data->removeMember(key);
    }
  }
  setProfileName(TavWString());
  setMusicVolume(kResetVolume);
  setSfxVolume(kResetVolume);
}

// ---- progress ----

void ProfileManager::removeKey(const TavWString& key) {
  if (JOM::Object* data = getData()) data->removeMember(key);
}

bool ProfileManager::getBool(const TavWString& key) {
  JOM::Object* data = getData();
  return data && data->getBool(key);
}

void ProfileManager::setBool(const TavWString& key, bool value) {
  replaceMember(getData(), key, new JOM::Value(value));
}

// A result of 0 does not tell a missing key from a stored 0.
int32_t ProfileManager::getInt(const TavWString& key) {
  JOM::Object* data = getData();
  return data ? data->getInt(key) : 0;
}

void ProfileManager::setInt(const TavWString& key, int32_t value) {
  // A double holds each int32_t exactly, so the number comes back unchanged.
  replaceMember(getData(), key, new JOM::ValueNum(static_cast<double>(value)));
}

TavWString ProfileManager::getString(const TavWString& key) {
  JOM::Object* data = getData();
  return data ? takeText(data->getString(key)) : TavWString();
}

void ProfileManager::setString(const TavWString& key, const TavWString& value) {
  replaceMember(getData(), key, new JOM::ValueString(value));
}

int32_t ProfileManager::getStringArray(const TavWString& key, TavArray<TavWString>& out) {
  out.clear();
  JOM::Object* data = getData();
  JOM::Array* values = data ? data->getArray(key) : nullptr;
  if (!values) return 0;
  // An element that yields no text adds an empty one instead of being skipped, so position i in
  // out matches element i of the array.
  for (uint32_t i = 0; i < values->size(); ++i) out.add(takeText(values->getString(i)));
  return static_cast<int32_t>(out.size());
}

// Builds the whole array before the old one is removed. Ownership then passes to replaceMember,
// which also frees the array when there is no current profile.
void ProfileManager::setStringArray(const TavWString& key, const TavArray<TavWString>& values) {
  SetHeap heap(kHeapGeneral);
  JOM::ValueArray* array = new JOM::ValueArray();
  for (uint32_t i = 0; i < values.size(); ++i) array->getArray()->add(new JOM::ValueString(values[i]));
  replaceMember(getData(), key, array);
}

// Takes ownership of value on both paths: without an object it is deleted here, which lets the
// setters pass getData() on unchecked.
void ProfileManager::replaceMember(JOM::Object* object, const TavWString& key, JOM::Value* value) {
  if (!object) {
    delete value;
    return;
  }
  SetHeap heap(kHeapGeneral);
  // Frees the old value, so pointers to it must not be used afterwards. key is read again after
  // the removal and must therefore not refer to the removed member's own key.
  object->removeMember(key);
  object->insertValue(key, value);
}
