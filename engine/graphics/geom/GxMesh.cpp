/*
 * Builds a mesh's vertex arrays, index buffer and per-strip materials, either from a JSON model or
 * step by step through the allocating setters. The JSON path first checks the whole geometry and
 * only then allocates, using the same setters as other callers; if a later step still fails, the
 * constructor calls clear, which frees what was built and leaves an empty mesh. Vertex rows are
 * packed bytes laid out by a format table, and all strips share one 16-bit index buffer in which
 * each index set marks its ranges. The ownership bits decide what clear may delete.
 */
#include "engine/graphics/geom/GxMesh.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "engine/graphics/geom/GxRig.h"

namespace {
// Each row is component count, GL type and bytes per vertex, indexed by an attribute's "type". The
// order is part of the file format, and the bytes must equal components times component size, for
// example 3 shorts = 6, because readModel writes rows without padding.
const GxMesh::Format kFormats[GxMesh::kTypeCount] = {
    {3, GL_FLOAT, 12}, {2, GL_FLOAT, 8}, {1, GL_FLOAT, 4}, {3, GL_SHORT, 6},
    {2, GL_SHORT, 4},  {1, GL_SHORT, 2}, {4, GL_UNSIGNED_BYTE, 4},
};

constexpr uint32_t kMaxSixteenBit = 65535;

// Maps a literal to a cached TavWString, so the loops over rows and strips do not build a new
// string per lookup. A new name must be added to the list and the three 9s raised; an unlisted one
// asserts and then yields an empty key.
const TavWString& key(const char* name) {
  // The reader's member names, made once.
  static TavWString* keys[9] = {};
  static const char* const names[9] = {"vattrs", "strips", "name", "data", "type", "usage", "shader", "tri3IA",
                                       "triStripIA"};
  for (int i = 0; i < 9; ++i) {
    if (std::strcmp(names[i], name) == 0) {
      if (!keys[i]) keys[i] = new TavWString(names[i]);  // to the end of the process
      return *keys[i];
    }
  }
  TAV_ASSERT_MSG(false, "GxMesh reader asked for a member name it does not know");
  static TavWString empty;
  return empty;
}

// The whole-number value of an index element, or -1 when it is not one.
int64_t wholeNumber(const JOM::Array* array, uint32_t i) {
  const JOM::Value* value = array->getValue(i);
  if (!value) return -1;
  if (value->getKind() == JOM::KindNumber) {
    const double d = static_cast<const JOM::ValueNum*>(value)->getValue();
    // The negated comparison also rejects NaN. Fractions and values above 32 bits fail too, so 2.5
    // gives -1 and 7.0 gives 7.
    if (!(d >= 0.0) || d > 4294967295.0 || std::floor(d) != d) return -1;
    return static_cast<int64_t>(d);
  }
  if (value->getKind() == JOM::KindString) {
    // An index written as a string is accepted through getInt; a negative result counts as not a
    // whole number.
    const int32_t n = array->getInt(i);
    return n >= 0 ? n : -1;
  }
  return -1;
}

// Treats an absent array as empty, which lets callers loop without a null check.
uint32_t arraySize(const JOM::Array* array) { return array ? array->size() : 0; }

void refuse(const char* why, uint32_t a, uint32_t b) {
  TAV_LOG_AT("ERROR: GxMesh: model refused: %s (%u, %u); the mesh stays empty", why, a, b);
}
}  // namespace

const GxMesh::Format* GxMesh::getFormat(uint32_t type) { return type < kTypeCount ? &kFormats[type] : nullptr; }

// Meshes made this way own their arrays but not their shaders: a shader given to setIndexSet stays
// the caller's to delete.
GxMesh::GxMesh(int32_t attributeCount, int32_t indexSetCount)
    : m_uOwnership(kOwnsArrays),
      m_boundsMin(0.0f, 0.0f, 0.0f),
      m_boundsMax(0.0f, 0.0f, 0.0f),
      m_uAttributeCount(0),
      m_pAttributes(nullptr),
      m_pIndices(nullptr),
      m_uIndexCount(0),
      m_uVertexCount(0),
      m_uSkinSetCount(0),
      m_pSkinSets(nullptr),
      m_uSkinIndexCount(0),
      m_pSkinIndices(nullptr),
      m_pPositionTransform(nullptr),
      m_iIndexSetCount(0),
      m_stripGroups{0, 0, 0},
      m_pIndexSets(nullptr),
      m_pRig(nullptr) {
  allocateTables(attributeCount, indexSetCount);
}

// Delegating first gives every pointer and count a valid empty state, so clear works wherever
// reading stops. Shaders are owned on this path because readModel creates them.
GxMesh::GxMesh(const JOM::Object* model) : GxMesh(0, 0) {
  m_uOwnership = kOwnsArrays | kOwnsShaders;
  if (!model) return;
  if (!readModel(model)) clear();
  // The rig and the skin are read whatever became of the geometry.
  if (JOM::Object* rig = model->getObject(TavWString("rig"))) {
    m_pRig = new GxRig(rig);
    if (!m_pRig->isValid()) {
      // A rig that cannot be read refuses the whole model.
      delete m_pRig;
      m_pRig = nullptr;
      // The geometry goes as well, and the return skips the skin, so nothing of the model stays
      // behind.
      clear();
      refuse("its rig cannot be read (see above)", 0, 0);
      return;
    }
  }
  if (JOM::Object* skin = model->getObject(TavWString("skin"))) readSkin(skin);
}

GxMesh::~GxMesh() {
  delete m_pRig;
  clear();
}

void GxMesh::allocateTables(int32_t attributeCount, int32_t indexSetCount) {
  TAV_ASSERT_MSG(attributeCount >= 0 && attributeCount <= static_cast<int32_t>(kMaxSixteenBit) && indexSetCount >= 0,
                 "GxMesh table counts must be 0 .. 65535 attributes and 0 or more index sets");
  // Repeats the assertion's test so the mesh stays empty, instead of allocating with a bad count,
  // when assertions do not stop the program.
  if (attributeCount < 0 || attributeCount > static_cast<int32_t>(kMaxSixteenBit) || indexSetCount < 0) return;
  if (attributeCount > 0) {
    m_pAttributes = new Attribute[attributeCount];
    // Zeroing matters for cleanup: clear may run while the tables are half filled, and deleting
    // the null data and shader pointers does nothing.
    std::memset(m_pAttributes, 0, sizeof(Attribute) * static_cast<size_t>(attributeCount));
    m_uAttributeCount = static_cast<uint16_t>(attributeCount);
  }
  if (indexSetCount > 0) {
    m_pIndexSets = new IndexSet[indexSetCount];
    std::memset(m_pIndexSets, 0, sizeof(IndexSet) * static_cast<size_t>(indexSetCount));
    m_iIndexSetCount = indexSetCount;
  }
  // By default all index sets fall into the first group; the other two groups keep 0.
  m_stripGroups[0] = m_iIndexSetCount;
}

// Frees what the mesh owns and resets it to empty, so calling it twice does no harm. The rig is
// not touched; the constructor and destructor delete it themselves.
void GxMesh::clear() {
  if (m_uOwnership & kOwnsShaders) {
    // Must come before the index sets are freed, since the shader pointers live in them.
    for (int32_t i = 0; i < m_iIndexSetCount; ++i) delete m_pIndexSets[i].shader;
  }
  if (m_uOwnership & kOwnsArrays) {
    for (uint32_t i = 0; i < m_uAttributeCount; ++i) delete[] m_pAttributes[i].data;
    delete[] m_pAttributes;
    delete[] m_pIndexSets;
    delete[] m_pPositionTransform;
    delete[] m_pSkinSets;
    delete[] m_pSkinIndices;
    delete[] m_pIndices;
  }
  m_pAttributes = nullptr;
  m_uAttributeCount = 0;
  m_pIndexSets = nullptr;
  m_iIndexSetCount = 0;
  m_pPositionTransform = nullptr;
  m_pSkinSets = nullptr;
  m_pSkinIndices = nullptr;
  m_uSkinSetCount = 0;
  m_uSkinIndexCount = 0;
  m_pIndices = nullptr;
  m_uIndexCount = 0;
  m_uVertexCount = 0;
  m_stripGroups[0] = m_stripGroups[1] = m_stripGroups[2] = 0;
  m_boundsMin = TavVector3D(0.0f, 0.0f, 0.0f);
  m_boundsMax = TavVector3D(0.0f, 0.0f, 0.0f);
}

// Gives attribute "index" a new zeroed buffer and returns it for the caller to fill; the mesh
// keeps ownership. An elementSize of 0 or less takes the format's packed size. Null means a bad
// index, type or size, or no memory.
uint8_t* GxMesh::setVertexArray(int32_t index, const char* name, uint16_t vertexCount, uint16_t type, int16_t usage,
                                int32_t elementSize) {
  if (index < 0 || index >= static_cast<int32_t>(m_uAttributeCount)) return nullptr;
  const Format* format = getFormat(type);
  TAV_ASSERT_MSG(format, "GxMesh::setVertexArray: vertex type outside the format table");
  if (!format) return nullptr;
  if (elementSize <= 0) elementSize = format->bytes;
  if (elementSize > static_cast<int32_t>(kMaxSixteenBit)) return nullptr;
  // At most 65535 x 65535 bytes: the product fits a size_t.
  const size_t bytes = static_cast<size_t>(vertexCount) * static_cast<size_t>(elementSize);
  // At least one byte is allocated, so an attribute with no vertices still returns non-null and
  // null always means failure. The old buffer is released only later, so a failed call leaves the
  // attribute as it was.
  uint8_t* data = new (std::nothrow) uint8_t[bytes ? bytes : 1];
  if (!data) return nullptr;
  std::memset(data, 0, bytes ? bytes : 1);

  Attribute& a = m_pAttributes[index];
  std::memset(a.name, 0, sizeof a.name);
  // Copies one byte fewer than the field holds; the zero fill above supplies the terminator.
  if (name) std::strncpy(a.name, name, kNameSize - 1);
  a.type = type;
  a.usage = usage;
  a.vertexCount = vertexCount;
  a.elementSize = static_cast<uint16_t>(elementSize);
  delete[] a.data;
  a.data = data;
  return data;
}

// Positions count in indices from the start of the shared buffer, while the two counts are in
// triangles. The shader pointer is stored as given, and clear deletes it only when kOwnsShaders is
// set. An index outside the table is ignored.
void GxMesh::setIndexSet(int32_t index, GxGeomShader* shader, uint16_t first, uint16_t triangleCount,
                         uint16_t stripStart, uint16_t stripTriangleCount) {
  if (index < 0 || index >= m_iIndexSetCount) return;
  m_pIndexSets[index] = IndexSet{shader, first, triangleCount, stripStart, stripTriangleCount};
}

// Replaces the index buffer with a zeroed one of three entries per triangle, for the caller to
// fill.
uint16_t* GxMesh::allocateTriangles(uint16_t triangleCount) {
  delete[] m_pIndices;
  m_uIndexCount = static_cast<size_t>(triangleCount) * 3;
  m_pIndices = new uint16_t[m_uIndexCount ? m_uIndexCount : 1];
  std::memset(m_pIndices, 0, sizeof(uint16_t) * (m_uIndexCount ? m_uIndexCount : 1));
  // A mesh with a single index set draws the whole list, so its range is set here. With several
  // sets the caller must divide the buffer through setIndexSet.
  if (m_iIndexSetCount == 1) {
    m_pIndexSets[0].first = 0;
    m_pIndexSets[0].triangleCount = triangleCount;
    m_pIndexSets[0].stripStart = 0;
    m_pIndexSets[0].stripTriangleCount = 0;
  }
  return m_pIndices;
}

// Takes a copy of three scales followed by three offsets, or drops the transform on null. The
// bounds are not recomputed.
void GxMesh::setPositionTransform(const float transform[6]) {
  if (!transform) {
    delete[] m_pPositionTransform;
    m_pPositionTransform = nullptr;
    return;
  }
  if (!m_pPositionTransform) m_pPositionTransform = new float[6];
  std::memcpy(m_pPositionTransform, transform, sizeof(float) * 6);
}

// Reads the first attribute whose usage is position. A missing attribute or a vertex out of range
// gives the origin, so callers get no sign of failure.
void GxMesh::getVertexPosition(uint32_t vertex, TavVector3D& out) const {
  out = TavVector3D(0.0f, 0.0f, 0.0f);
  const Attribute* position = nullptr;
  for (uint32_t i = 0; i < m_uAttributeCount && !position; ++i) {
    if (m_pAttributes[i].usage == kUsagePosition) position = &m_pAttributes[i];
  }
  if (!position || !position->data || vertex >= position->vertexCount || position->type >= kTypeCount) return;
  const Format& format = kFormats[position->type];
  const uint8_t* row = position->data + static_cast<size_t>(vertex) * position->elementSize;
  // Components the format lacks stay 0, so a two-component position lies at z = 0 before the
  // transform.
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (uint32_t c = 0; c < format.components && c < 3; ++c) {
    if (format.glType == GL_FLOAT) {
      // Copied by memcpy because a row may start at an address not aligned for its type.
      std::memcpy(&v[c], row + c * sizeof(float), sizeof(float));
    } else if (format.glType == GL_SHORT) {
      int16_t s;
      std::memcpy(&s, row + c * sizeof(int16_t), sizeof s);
      v[c] = static_cast<float>(s);
    }
    // Colours (unsigned bytes) give no position.
  }
  if (m_pPositionTransform) {
    // Scale first, then offset: with scale 0.5 and offset 10, a stored 4 becomes 12.
    for (int c = 0; c < 3; ++c) v[c] = v[c] * m_pPositionTransform[c] + m_pPositionTransform[3 + c];
  }
  out = TavVector3D(v[0], v[1], v[2]);
}

// Has two kinds of result. With kFindByName in the key it is the attribute's index in the table.
// Otherwise it is the number of attributes of usage searchKey that stand before the named one: for
// position, "uv0", "uv1" and the texture coordinate usage, "uv1" gives 1, while its index is 2. An
// unknown or null name gives -1.
int32_t GxMesh::findAttribute(uint16_t searchKey, const char* name) const {
  if (!name) return -1;
  int32_t rank = 0;
  for (uint32_t i = 0; i < m_uAttributeCount; ++i) {
    const Attribute& a = m_pAttributes[i];
    if (std::strncmp(a.name, name, kNameSize) == 0) {
      return (searchKey & kFindByName) ? static_cast<int32_t>(i) : rank;
    }
    if (static_cast<uint16_t>(a.usage) == searchKey) ++rank;
  }
  return -1;
}

// Works in two passes over the same JSON. The first only checks, so the narrowing casts of counts
// and indices in the second cannot lose anything. Returning false leaves partial tables behind,
// which the constructor clears.
bool GxMesh::readModel(const JOM::Object* model) {
  const JOM::Array* vattrs = model->getArray(key("vattrs"));
  const JOM::Array* strips = model->getArray(key("strips"));
  if (!vattrs || !strips) return true;  // an empty mesh, not a refusal

  // Check the whole model before anything is kept.
  const uint32_t attributeCount = vattrs->size();
  const uint32_t setCount = strips->size();
  // refuse returns nothing, so the comma operator logs first and then yields false.
  if (attributeCount > kMaxSixteenBit) return refuse("too many vertex attributes", attributeCount, kMaxSixteenBit), false;
  if (setCount > kMaxSixteenBit) return refuse("too many strips", setCount, kMaxSixteenBit), false;
  uint32_t drawnVertices = UINT32_MAX;  // the fewest rows of an attribute the draw reads
  for (uint32_t i = 0; i < attributeCount; ++i) {
    const JOM::Object* attribute = vattrs->getObject(i);
    if (!attribute) return refuse("vertex attribute is not an object", i, 0), false;
    const int32_t type = attribute->getInt(key("type"));
    const int32_t usage = attribute->getInt(key("usage"));
    if (type < 0 || type >= static_cast<int32_t>(kTypeCount)) {
      return refuse("vertex attribute type outside 0 .. 6", i, static_cast<uint32_t>(type)), false;
    }
    if (usage < INT16_MIN || usage > INT16_MAX) return refuse("vertex attribute usage outside 16 bits", i, 0), false;
    const JOM::Array* rows = attribute->getArray(key("data"));
    const uint32_t rowCount = arraySize(rows);
    if (rowCount > kMaxSixteenBit) return refuse("more than 65535 vertices in attribute", i, rowCount), false;
    for (uint32_t r = 0; r < rowCount; ++r) {
      const JOM::Array* row = rows->getArray(r);
      // An absent row counts as length 0, which no format has, so it is refused as well. Exact
      // lengths matter because the second pass fills the buffer by components, not by row length.
      if (arraySize(row) != kFormats[type].components || !row) {
        return refuse("vertex row length differs from its type's components (attribute, row)", i, r), false;
      }
    }
    // An index reads the same row of every drawn attribute, so the shortest one sets the limit: 8
    // positions with 6 texture coordinates allow indices 0 to 5. Attributes of other usages do not
    // count.
    if (usage >= kUsagePosition && usage <= kUsageColour && rowCount < drawnVertices) drawnVertices = rowCount;
  }
  // Without any drawn attribute the limit is 0, so a strip that holds an index is refused.
  if (drawnVertices == UINT32_MAX) drawnVertices = 0;
  uint32_t total = 0;
  for (uint32_t j = 0; j < setCount; ++j) {
    const JOM::Object* strip = strips->getObject(j);
    if (!strip) return refuse("strip is not an object", j, 0), false;
    const JOM::Array* lists[2] = {strip->getArray(key("tri3IA")), strip->getArray(key("triStripIA"))};
    for (const JOM::Array* list : lists) {
      const uint32_t n = arraySize(list);
      // Subtracting from the limit cannot wrap, because total never exceeds it, whereas total + n
      // could overflow.
      if (n > kMaxSixteenBit - total) return refuse("index buffer longer than 65535 entries (strip)", j, total), false;
      total += n;
      for (uint32_t k = 0; k < n; ++k) {
        const int64_t index = wholeNumber(list, k);
        if (index < 0 || static_cast<uint64_t>(index) >= drawnVertices) {
          return refuse("index not a whole number below the vertex count (strip, position)", j, k), false;
        }
      }
    }
  }

  // Attributes.
  allocateTables(static_cast<int32_t>(attributeCount), static_cast<int32_t>(setCount));
  for (uint32_t i = 0; i < attributeCount; ++i) {
    const JOM::Object* attribute = vattrs->getObject(i);
    const uint16_t type = static_cast<uint16_t>(attribute->getInt(key("type")));
    const int16_t usage = static_cast<int16_t>(attribute->getInt(key("usage")));
    const JOM::Array* rows = attribute->getArray(key("data"));
    const uint16_t rowCount = static_cast<uint16_t>(arraySize(rows));
    TavWString* name = attribute->getString(key("name"));
    TavWStringToChar utf8(name ? *name : TavWString());
    delete name;
    uint8_t* out = setVertexArray(static_cast<int32_t>(i), utf8.c_str(), rowCount, type, usage, 0);
    if (!out) return refuse("vertex buffer allocation failed", i, rowCount), false;
    if (usage == kUsagePosition) m_uVertexCount = rowCount;
    const Format& format = kFormats[type];
    for (uint32_t r = 0; r < rowCount; ++r) {
      const JOM::Array* row = rows->getArray(r);
      for (uint32_t c = 0; c < format.components; ++c) {
        if (format.glType == GL_FLOAT) {
          const float f = row->getFloat(c);
          std::memcpy(out, &f, sizeof f);
          out += sizeof f;
        } else if (format.glType == GL_SHORT) {
          // A whole number too large for the component keeps its low bits: 70000 is stored as 4464
          // in a short, and 300 as 44 in a byte.
          const int16_t s = static_cast<int16_t>(row->getInt(c));
          std::memcpy(out, &s, sizeof s);
          out += sizeof s;
        } else {
          *out++ = static_cast<uint8_t>(row->getInt(c));
        }
      }
    }
  }

  // Bounding box.
  if (m_uVertexCount > 0) {
    // The first vertex seeds both corners. Starting from zero would stretch the box to the origin
    // for a mesh that lies away from it.
    getVertexPosition(0, m_boundsMin);
    m_boundsMax = m_boundsMin;
    for (uint32_t v = 1; v < m_uVertexCount; ++v) {
      TavVector3D p;
      getVertexPosition(v, p);
      const float value[3] = {p.x, p.y, p.z};
      float* lo[3] = {&m_boundsMin.x, &m_boundsMin.y, &m_boundsMin.z};
      float* hi[3] = {&m_boundsMax.x, &m_boundsMax.y, &m_boundsMax.z};
      for (int axis = 0; axis < 3; ++axis) {
        // One "else if" is enough: the minimum never exceeds the maximum, so a value cannot lie
        // below one and above the other.
        if (value[axis] < *lo[axis]) {
          *lo[axis] = value[axis];
        } else if (value[axis] > *hi[axis]) {
          *hi[axis] = value[axis];
        }
      }
    }
  }

  // Index sets and their materials.
  uint32_t s = 0;
  for (uint32_t j = 0; j < setCount; ++j) {
    const JOM::Object* strip = strips->getObject(j);
    // A strip without a "shader" object gets the default material, so a strip that was read always
    // has one.
    GxGeomShader* shader = new GxGeomShader(strip->getObject(key("shader")));
    if (!shader->isValid()) {
      // The index set does not hold this shader yet, so clear would not find it; it has to be
      // deleted here.
      delete shader;
      refuse("strip's material holds a short array (strip, strips)", j, setCount);
      return false;
    }
    const uint32_t listLength = arraySize(strip->getArray(key("tri3IA")));
    const uint32_t stripLength = arraySize(strip->getArray(key("triStripIA")));
    // Each index after the first two adds a triangle, and fewer than three indices draw none.
    const uint32_t stripTriangles = stripLength >= 3 ? stripLength - 2 : 0;
    // Both ranges of a strip lie side by side. With 6 list and 5 strip indices at s = 0, the set
    // gets first 0, 2 triangles, stripStart 6 and 3 strip triangles, and the next strip begins at
    // 11. The check of the total keeps these offsets within 16 bits.
    setIndexSet(static_cast<int32_t>(j), shader, static_cast<uint16_t>(s), static_cast<uint16_t>(listLength / 3),
                static_cast<uint16_t>(s + listLength), static_cast<uint16_t>(stripTriangles));
    s += listLength + stripLength;
    for (uint32_t i = 0; i < m_uAttributeCount; ++i) {
      // Masks are joined over all strips, so bit i means that layer i of at least one strip takes
      // its coordinates from this attribute.
      if (m_pAttributes[i].usage == kUsageTexCoord) m_pAttributes[i].textureUnitMask |= shader->getLayerMask(m_pAttributes[i].name);
    }
  }

  // The index buffer, strip by strip: the triangle list, then the strip.
  m_uIndexCount = s;
  m_pIndices = new uint16_t[s ? s : 1];
  size_t at = 0;
  for (uint32_t j = 0; j < setCount; ++j) {
    const JOM::Object* strip = strips->getObject(j);
    const JOM::Array* lists[2] = {strip->getArray(key("tri3IA")), strip->getArray(key("triStripIA"))};
    for (const JOM::Array* list : lists) {
      // The order of strips and lists must match the loop above, as the index sets already hold
      // offsets worked out from it.
      for (uint32_t k = 0; k < arraySize(list); ++k) m_pIndices[at++] = static_cast<uint16_t>(wholeNumber(list, k));
    }
  }

  // Replaces the default groups entry by entry, up to three. A shorter array leaves the rest as
  // they were: [2] changes only the first.
  if (const JOM::Array* groups = model->getArray(TavWString("stripgroups"))) {
    for (uint32_t g = 0; g < 3 && g < groups->size(); ++g) m_stripGroups[g] = groups->getInt(g);
  }
  return true;
}

// Fills both skin arrays without checking the values against the geometry; each keeps its low 16
// bits. Expects the skin pointers to be null, as they are after construction or clear, because it
// does not free earlier arrays.
bool GxMesh::readSkin(const JOM::Object* skin) {
  const JOM::Array* sets = skin->getArray(TavWString("sets"));
  const JOM::Array* indices = skin->getArray(TavWString("idx"));
  m_uSkinSetCount = arraySize(sets);
  m_uSkinIndexCount = arraySize(indices);
  // One element is allocated even for an absent array, so the pointers are non-null once a skin
  // was read; the counts tell whether it holds anything.
  m_pSkinSets = new uint16_t[m_uSkinSetCount ? m_uSkinSetCount : 1];
  m_pSkinIndices = new uint16_t[m_uSkinIndexCount ? m_uSkinIndexCount : 1];
  for (uint32_t i = 0; i < m_uSkinSetCount; ++i) m_pSkinSets[i] = static_cast<uint16_t>(sets->getInt(i));
  for (uint32_t i = 0; i < m_uSkinIndexCount; ++i) m_pSkinIndices[i] = static_cast<uint16_t>(indices->getInt(i));
  return true;
}
