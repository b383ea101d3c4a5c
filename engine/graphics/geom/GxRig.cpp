/*
 * Builds a rig from its JSON description, testing the array lengths of each part before allocating
 * and copying that part, so the copy loops index without further tests. The constructor runs read,
 * which stores joints and bind poses and then hands each named clip to readClip; a false from
 * either ends up in m_bValid. A refused rig keeps whatever was stored before the refusal, and the
 * destructor releases it.
 */
#include "engine/graphics/geom/GxRig.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {
constexpr uint32_t kMaxSixteenBit = 65535;

// A missing array counts as length 0, so one size test catches both an absent element and a short
// one.
uint32_t sizeOf(const JOM::Array* array) { return array ? array->size() : 0; }

// Gives false so that a check can log and leave in one return statement. The meaning of a and b
// depends on the check: counts in some, an element's index and the required length in others.
bool refuse(const char* what, uint32_t a, uint32_t b) {
  TAV_LOG_AT("ERROR: GxRig: %s (%u, %u); the rig is refused", what, a, b);
  return false;
}
}  // namespace

// Relies on channelCount matching the array and on each keys pointer being null or owned. A clip
// refused by readClip still has count 0 and a null array, so it can be deleted as it is.
GxRig::Clip::~Clip() {
  for (uint32_t k = 0; k < channelCount; ++k) delete[] channels[k].keys;
  delete[] channels;
}

// A null description gives a valid, empty rig. Its tree bound of 1 is what read computes for an
// empty tree.
GxRig::GxRig(const JOM::Object* description)
    : m_bValid(true), m_uJointCount(0), m_uBindPoseCount(0), m_uTreeBound(1), m_pBindPoses(nullptr),
      m_pJoints(nullptr) {
  if (description) m_bValid = read(description);
}

GxRig::~GxRig() {
  delete[] m_pBindPoses;
  delete[] m_pJoints;
  // The map's values are owned pointers: the clips are deleted while the map can still be walked,
  // and only then is it emptied.
  for (auto* n = m_clips.begin(); n != m_clips.end(); n = m_clips.next(n)) delete n->value;
  m_clips.clear();
}

const GxRig::Clip* GxRig::getClip(const TavWString& name) const {
  auto* node = m_clips.find(name);
  return node != m_clips.end() ? node->value : nullptr;
}

bool GxRig::read(const JOM::Object* description) {
  const JOM::Array* tree = description->getArray(TavWString("tree"));
  const JOM::Array* poses = description->getArray(TavWString("bindpose"));
  const uint32_t joints = sizeOf(tree), bindPoses = sizeOf(poses);
  // Has to come before the casts to uint16_t below, where 65536 joints would turn into a count of
  // 0.
  if (joints > kMaxSixteenBit || bindPoses > kMaxSixteenBit)
    return refuse("more joints or bind poses than 16 bits count", joints, bindPoses);
  for (uint32_t i = 0; i < joints; ++i) {
    if (sizeOf(tree->getArray(i)) < 3) return refuse("a \"tree\" element holds fewer than 3 values", i, 3);
  }
  for (uint32_t j = 0; j < bindPoses; ++j) {
    if (sizeOf(poses->getArray(j)) < 16) return refuse("a \"bindpose\" element holds fewer than 16 values", j, 16);
  }

  m_uJointCount = static_cast<uint16_t>(joints);
  m_uBindPoseCount = static_cast<uint16_t>(bindPoses);
  m_pJoints = joints ? new Joint[joints] : nullptr;
  m_pBindPoses = bindPoses ? new TavMatrix3D[bindPoses] : nullptr;
  uint16_t bound = 0;
  for (uint32_t i = 0; i < joints; ++i) {
    const JOM::Array* t = tree->getArray(i);
    Joint& joint = m_pJoints[i];
    // The second and third inputs change places: [4, 1, 9] is stored as (4, 9, 1, 0), which puts
    // the parent in values[2]. Each value keeps its low 16 bits.
    joint.values[0] = static_cast<uint16_t>(t->getInt(0));
    joint.values[1] = static_cast<uint16_t>(t->getInt(2));
    joint.values[2] = static_cast<uint16_t>(t->getInt(1));
    joint.values[3] = 0;
    // Parents 0, 0 and 1 leave bound at 1, for a tree bound of 2.
    if (joint.values[2] > bound) bound = joint.values[2];
  }
  for (uint32_t j = 0; j < bindPoses; ++j) {
    const JOM::Array* b = poses->getArray(j);
    for (uint32_t k = 0; k < 16; ++k) m_pBindPoses[j][static_cast<int>(k)] = b->getFloat(k);
  }
  // One more than the largest parent; 65535 + 1 stays 65535 rather than wrapping to 0.
  m_uTreeBound = bound < kMaxSixteenBit ? static_cast<uint16_t>(bound + 1) : static_cast<uint16_t>(kMaxSixteenBit);

  const JOM::Array* clips = description->getArray(TavWString("clips"));
  const TavWString nameKey("name");
  for (uint32_t c = 0; c < sizeOf(clips); ++c) {
    const JOM::Object* object = clips->getObject(c);
    // The string belongs to this loop, which deletes it on each path past the null test.
    TavWString* name = object ? object->getString(nameKey) : nullptr;
    if (!name) {
      TAV_LOG_AT("WARNING: GxRig: clip %u has no name; skipped", c);
      continue;
    }
    Clip* clip = new Clip();
    // The clip is read before its name is looked up, so a malformed clip refuses the rig even when
    // that name is already taken.
    if (!readClip(object, *clip)) {
      delete clip;
      delete name;
      return false;
    }
    if (m_clips.find(*name) != m_clips.end()) {
      const TavWStringToChar bytes(*name);
      TAV_LOG_AT("WARNING: GxRig: a second clip \"%s\"; the first is kept", bytes.c_str());
      delete clip;
    } else {
      m_clips.insert(clip, *name);
    }
    delete name;
  }
  return true;
}

bool GxRig::readClip(const JOM::Object* object, Clip& clip) {
  clip.rate = object->getFloat(TavWString("rate"));
  clip.frameCount = object->getInt(TavWString("framenum"));  // toward zero, saturating
  const JOM::Array* channels = object->getArray(TavWString("channels"));
  const uint32_t count = sizeOf(channels);
  if (count > kMaxSixteenBit) return refuse("more channels than 16 bits count", count, 0);
  // Every channel is checked before any is kept.
  for (uint32_t k = 0; k < count; ++k) {
    const JOM::Object* c = channels->getObject(k);
    if (!c) return refuse("a channel is not an object", k, 0);
    if (sizeOf(c->getArray(TavWString("basetrs"))) < 9) return refuse("a \"basetrs\" holds fewer than 9 values", k, 9);
    if (const JOM::Array* frames = c->getArray(TavWString("frames"))) {
      const uint32_t rows = frames->size();
      // Row 0 sets the width. Rows of 3, 4 and 3 values pass and give 9 keys, the fourth value of
      // row 1 being ignored; rows of 3 and 2 are refused.
      const uint32_t perRow = rows ? sizeOf(frames->getArray(0)) : 0;
      if (rows > kMaxSixteenBit || perRow > kMaxSixteenBit) return refuse("more keys than 16 bits count", rows, perRow);
      for (uint32_t r = 1; r < rows; ++r) {
        if (sizeOf(frames->getArray(r)) < perRow) return refuse("a \"frames\" row is shorter than row 0", k, r);
      }
    }
  }
  clip.channels = count ? new Channel[count] : nullptr;
  clip.channelCount = static_cast<uint16_t>(count);
  for (uint32_t k = 0; k < count; ++k) {
    const JOM::Object* c = channels->getObject(k);
    Channel& channel = clip.channels[k];
    channel.identityMask = static_cast<uint16_t>(c->getInt(TavWString("identmask")));
    channel.animatedMask = static_cast<uint16_t>(c->getInt(TavWString("animmask")));
    channel.translationScale = c->getFloat(TavWString("transscale"));
    const JOM::Array* base = c->getArray(TavWString("basetrs"));
    for (uint32_t v = 0; v < 9; ++v) channel.baseTransform[v] = static_cast<int16_t>(base->getInt(v));
    channel.keyRows = 0;
    channel.valuesPerRow = 0;
    // Needed before the continue below: new Channel[count] leaves the fields unset, and the clip's
    // destructor deletes keys for each channel.
    channel.keys = nullptr;
    const JOM::Array* frames = c->getArray(TavWString("frames"));
    if (!frames) continue;
    const uint32_t rows = frames->size();
    const uint32_t perRow = rows ? sizeOf(frames->getArray(0)) : 0;
    channel.keyRows = static_cast<uint16_t>(rows);
    channel.valuesPerRow = static_cast<uint16_t>(perRow);
    const size_t keys = static_cast<size_t>(rows) * perRow;  // both below 2^16: no overflow
    channel.keys = keys ? new int16_t[keys] : nullptr;
    for (uint32_t r = 0; r < rows; ++r) {
      const JOM::Array* row = frames->getArray(r);
      // Row r starts at r x perRow: with 3 values per row, value 1 of row 2 lands in keys[7].
      for (uint32_t v = 0; v < perRow; ++v) channel.keys[static_cast<size_t>(r) * perRow + v] = static_cast<int16_t>(row->getInt(v));
    }
  }
  return true;
}
