#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/JOM.h"
#include "game/framework/ProfileFile.h"
#include "game/framework/ProfileSaveNotice.h"

// The one profile store: everything the game remembers between runs, in one JSON document held
// in memory and sealed into the profile file (see ProfileFile.h) whenever a screen saves.
//
// The root object holds the options and the profiles:
//   "musicvol" 0.5, "sfxvol" 0.5, "gamma" 0.5, "renderQ" 1, "cursor" 0 (above 0.5 is on),
//   "fullscreen" 1, "language" "" (numbers and the string, defaults where missing),
//   "curprofile" (the current profile's index, created with 0 when first read),
//   "profiles": at least five objects {"name": "" (empty: a free slot), "data": {}}; more kept.
// A profile's "data" object is the free-form progress store of every screen, read and written
// through the typed accessors below; every setter removes the key first, so a key never holds
// two values. Lookups compare keys unit by unit.
//
// The file is read once, when getInstance first creates the store. A file that is missing,
// unsealed, tampered with or not shaped like a profile document gives a fresh document with the
// defaults (isProfileLoaded() false). A file that is there but unreadable is the player's
// work all the same: the load moves it aside, beside the profile, as
// "WendrickVN.per.unreadable-<yyyymmdd-hhmmss>" (a "-2", "-3", ... after it when that name is
// taken), with one log line naming it, so that no save replaces it; the player is told once
// (takeKeptFileName). Where a link stands at the profile's name, the file it leads to is moved
// beside itself ("<that file>.unreadable-<yyyymmdd-hhmmss>"), the link stays, and the next save
// makes the file again through it. When it cannot be moved, each save tries again and fails until it can. A save
// writes a temporary file beside the profile and renames it over the old one, so a failed or
// interrupted save keeps the old file; the failure is logged, told to the player as
// ProfileSaveNotice.h describes, and save returns false. A link to a regular file at the
// profile's name is written through (the link stays, the file it leads to takes the save, its
// temporary file beside it); a node that is no such file there is refused and left as it is
// (engine/files/OutputTarget.h).
//
// Main thread only.
class ProfileManager : public TavSingleton<ProfileManager> {
public:
  ~ProfileManager();

  // True when the last load found a sealed profile file that parsed (process-wide).
  static bool isProfileLoaded() { return s_bProfileLoaded; }

  // The profile file: the user folder followed by "WendrickVN.per"; empty while no user folder
  // is known (then nothing is read or written).
  TavWString getProfilePath() const;

  // Reads and checks the profile file, fills in the defaults, sets isProfileLoaded and returns it.
  bool load();
  // The "fullscreen" option the profile file holds, read before the store exists (the shell
  // opens its first window in the mode the player chose): true, the default, when the file is
  // missing, not sealed or has no such option. Reads only; the store's own load comes later.
  static bool readSavedFullScreen();
  // The same over a whole file already in memory (load's work after the read; no file is moved).
  bool loadFromBytes(const void* bytes, size_t size);
  // Who tells the player of a failed save: the store's notice (ProfileSaveNotice.h), or the caller
  // (the pause screen, a screen that cannot be built), which says it in its own words.
  enum class SaveTelling { kNotice, kCaller };
  // Writes the sealed profile file; false (and a log line) when it could not be written, the old
  // file then kept. The document is unchanged either way. A failure is told to the player as
  // telling says, once until a save succeeds again; during the leave it is only noted.
  bool save(SaveTelling telling = SaveTelling::kNotice);
  // Whether the last save failed (false before the first).
  bool didLastSaveFail() const { return m_bLastSaveFailed; }
  // Its texts for the player, in the player's language (all empty when it did not fail).
  const SaveFailureTexts& getLastSaveFailure() const { return m_failureTexts; }
  // Whether a saved game is on disk: the load found a sealed profile file, or a save of this run
  // wrote one (false on a first run until a save works).
  bool hasSavedGameOnDisk() const { return m_bSavedGameOnDisk; }
  // The leave has begun (the screens' last saves follow): failures are only noted until
  // tellFailedLeave.
  void beginLeave() { m_bLeaving = true; }
  // A box that ends the game has told the player that the last save failed: the leave says it no
  // second time.
  void noteFailedSaveToldForLeave() { m_bLeaveTold = true; }
  // After the leave's saves: when the last one failed, the box (unless told already) and an ERROR
  // line naming the file it tried (the folder is no longer known once the shell has shut down:
  // the failure keeps it); true then.
  bool tellFailedLeave();
  // Replaces the document with a new empty one.
  void newDocument();
  // Adds every missing root key, profiles up to five, and each profile's missing members with
  // their defaults; never overwrites a value.
  void applyDefaults();

  // The file name (without its folder) under which a load kept an unreadable profile file, once:
  // the first call after the move returns it and forgets it, so the player is told one time;
  // empty when no file was moved aside (or the player has been told). folder, when given, takes
  // the folder it lies in, with its "/": the profile's, or, where a link stands at the profile's
  // name, the folder of the file the link leads to.
  TavWString takeKeptFileName(TavWString* folder = nullptr);

  JOM* getDocument() const { return m_pDocument; }
  JOM::Object* getRoot() const { return m_pDocument->getRoot(); }

  // Options at the root. Getters read a number (or a string holding one; else 0).
  float getMusicVolume() const { return getOption(kMusicVolumeKey); }
  void setMusicVolume(float value) { setOption(kMusicVolumeKey, value); }
  float getSfxVolume() const { return getOption(kSfxVolumeKey); }
  void setSfxVolume(float value) { setOption(kSfxVolumeKey, value); }
  float getGamma() const { return getOption(kGammaKey); }
  void setGamma(float value) { setOption(kGammaKey, value); }
  float getRenderQuality() const { return getOption(kRenderQualityKey); }
  void setRenderQuality(float value) { setOption(kRenderQualityKey, value); }
  float getCursor() const { return getOption(kCursorKey); }
  void setCursor(float value) { setOption(kCursorKey, value); }
  float getFullscreen() const { return getOption(kFullscreenKey); }
  void setFullscreen(float value) { setOption(kFullscreenKey, value); }
  TavWString getLanguage() const;
  void setLanguage(const TavWString& language);

  // Profiles. The index is kept inside 0 .. (number of profiles - 1): a stored index outside it
  // (a hand-made file) is clamped when read, and written back clamped.
  int32_t getCurrentProfileIndex();
  void setCurrentProfileIndex(int32_t index);
  uint32_t getProfileCount() const;
  JOM::Object* getCurrentProfile();
  TavWString getProfileName();
  void setProfileName(const TavWString& name);
  // The current profile's "data" object.
  JOM::Object* getData();
  // Empties the current profile's data, clears its name and sets both volumes back to 0.5.
  void resetProfile();

  // Progress in the current profile's data.
  void removeKey(const TavWString& key);
  bool getBool(const TavWString& key);  // true only for a JSON true
  void setBool(const TavWString& key, bool value);
  int32_t getInt(const TavWString& key);  // a number toward zero, a string's integer, else 0
  void setInt(const TavWString& key, int32_t value);
  TavWString getString(const TavWString& key);  // the plain text, empty when missing
  void setString(const TavWString& key, const TavWString& value);
  // Empties out, appends the text of each element of the array under key; the new size of out
  // (0 when the key is missing or holds no array).
  int32_t getStringArray(const TavWString& key, TavArray<TavWString>& out);
  void setStringArray(const TavWString& key, const TavArray<TavWString>& values);

  // The number of profiles a fresh document has.
  static constexpr uint32_t kDefaultProfileCount = 5;

  static const char* const kMusicVolumeKey;
  static const char* const kSfxVolumeKey;
  static const char* const kGammaKey;
  static const char* const kRenderQualityKey;
  static const char* const kCursorKey;
  static const char* const kFullscreenKey;
  static const char* const kLanguageKey;
  static const char* const kCurrentProfileKey;
  static const char* const kProfilesKey;
  static const char* const kNameKey;
  static const char* const kDataKey;

private:
  friend class TavSingleton<ProfileManager>;
  ProfileManager();

  // The document from a whole file's bytes, defaults filled in; sets isProfileLoaded.
  ProfileFileStatus loadDocument(const void* bytes, size_t size);
  // Moves the unreadable file at path aside (see above); true when it was moved, else the
  // system's error number in moveError (when given).
  bool moveUnreadableFileAside(const TavWString& path, int* moveError = nullptr);

  float getOption(const char* key) const;
  void setOption(const char* key, float value);
  JOM::Array* getProfiles() const;
  // Replaces the member key of object with value (owned from now on).
  static void replaceMember(JOM::Object* object, const TavWString& key, JOM::Value* value);

  // Writes the file; false with failure filled in when it could not.
  bool writeProfile(ProfileWriteFailure& failure);
  // Keeps the result of a save and tells the player of a failure as telling says.
  void noteSaveResult(bool saved, const ProfileWriteFailure& failure, SaveTelling telling);

  JOM* m_pDocument;
  bool m_bLastSaveFailed;            // the last save failed
  bool m_bFailureTold;               // the player was told of the failures since the last success
  bool m_bLeaving;                   // the leave's saves run
  bool m_bLeaveTold;                 // a box that ends the game told of the failed save
  SaveFailureTexts m_failureTexts;   // the last failure's texts for the player
  std::string m_failedPath;          // the file the last failed save tried, UTF-8
  bool m_bSavedGameOnDisk;           // a sealed profile file was loaded or written
  bool m_bUnreadableOnDisk;          // an unreadable file still lies at the profile's path
  const char* m_unreadableStatus;    // why it is unreadable
  TavWString m_keptFileName;         // where it was moved, until the player is told
  TavWString m_keptFileFolder;       // the folder it lies in, with its "/", until then
  // The file a link at the profile's name led to, moved aside: the next save makes it again
  // there, through the link; empty once a save has worked, or when no link led elsewhere.
  TavWString m_movedThroughLink;

  static bool s_bProfileLoaded;
};
