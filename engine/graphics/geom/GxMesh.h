#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/files/JOM.h"

class GxGeomShader;
class GxRig;

// Indexed geometry for the fixed-function pipeline: a table of named vertex-attribute arrays in
// one of seven packed formats, one shared 16-bit index buffer, and index sets that each pair a
// run of triangles (and a strip) with a material (GxGeomShader). GraphicsManager::drawMesh draws
// it with client arrays.
//
// Vertex formats (an attribute's type):
//   type  components  component      bytes per vertex
//   0     3           float          12
//   1     2           float           8
//   2     1           float           4
//   3     3           signed 16-bit   6
//   4     2           signed 16-bit   4
//   5     1           signed 16-bit   2
//   6     4           unsigned 8-bit  4
// Attribute usage: 0 position, 1 normal, 2 texture coordinates, 3 colour.
//
// A mesh comes from code (attribute and index-set counts, then setVertexArray, allocateTriangles
// and setIndexSet) or from one JSON model object:
//   {"vattrs": [{"name": "pos", "type": 1, "usage": 0, "data": [[x, y], ...]}, ...],
//    "strips": [{"shader": {...}, "tri3IA": [i, ...], "triStripIA": [i, ...]}, ...],
//    "stripgroups": [a, b, c], "rig": {...}, "skin": {"sets": [...], "idx": [...]}}
// The model is outside input and is checked whole before anything is kept: a type outside the
// table, more than 65535 rows, a row whose length is not its type's component count, an index
// buffer or skin array longer than 16-bit positions reach, or an index that is not a whole
// number below every attribute's vertex count refuses the model with one log line and leaves
// the mesh empty (no attributes, no index sets), so drawing it draws nothing.
class GxMesh : public TavObject {
public:
  TAV_CLASS_NAME(GxMesh)

  enum Usage : int16_t { kUsagePosition = 0, kUsageNormal = 1, kUsageTexCoord = 2, kUsageColour = 3 };
  static constexpr uint16_t kTypeCount = 7;
  static constexpr size_t kNameSize = 16;  // 15 characters and a terminating zero
  // findAttribute: with this bit in the key, the table index of the named attribute is returned.
  static constexpr uint16_t kFindByName = 0x8000;
  // Ownership flags: the mesh frees its arrays; the mesh deletes its index sets' shaders.
  enum Ownership : uint32_t { kOwnsArrays = 1u << 0, kOwnsShaders = 1u << 1 };

  struct Attribute {
    char name[kNameSize];      // cut to 15 characters
    uint16_t type;             // 0 .. 6, the format table above
    int16_t usage;             // Usage
    uint16_t vertexCount;      // rows of data
    uint16_t elementSize;      // bytes per vertex
    uint32_t textureUnitMask;  // texture units reading these coordinates (usage 2)
    uint8_t* data;             // vertexCount x elementSize bytes, owned
  };

  struct IndexSet {
    GxGeomShader* shader;         // material, owned when kOwnsShaders is set
    uint16_t first;               // index-buffer position of the triangle list
    uint16_t triangleCount;       // triangles in the list (3 indices each)
    uint16_t stripStart;          // index-buffer position of the strip
    uint16_t stripTriangleCount;  // strip length - 2
  };

  // Components, OpenGL component type and bytes per vertex of a format; null outside the table.
  struct Format {
    uint8_t components;
    uint32_t glType;
    uint8_t bytes;
  };
  static const Format* getFormat(uint32_t type);

  // Built in code: attribute records without data, index sets without shader or triangles.
  GxMesh(int32_t attributeCount, int32_t indexSetCount);
  // Read from one JSON model object (null gives an empty mesh).
  explicit GxMesh(const JOM::Object* model);
  ~GxMesh() override;
  GxMesh(const GxMesh&) = delete;
  GxMesh& operator=(const GxMesh&) = delete;

  // Fills attribute index and gives its buffer (vertexCount x element size bytes) to fill; the
  // element size is the type's when 0 or less. Null, and nothing changed, for an index outside
  // the table, a type outside the format table or a failed allocation.
  uint8_t* setVertexArray(int32_t index, const char* name, uint16_t vertexCount, uint16_t type, int16_t usage,
                          int32_t elementSize);
  // Stores index set index; nothing outside 0 .. index-set count - 1.
  void setIndexSet(int32_t index, GxGeomShader* shader, uint16_t first, uint16_t triangleCount, uint16_t stripStart,
                   uint16_t stripTriangleCount);
  // A fresh index buffer of 3 x triangleCount indices; with exactly one index set, that set
  // becomes (first 0, triangleCount, no strip).
  uint16_t* allocateTriangles(uint16_t triangleCount);

  // The position of a vertex from the first position attribute ((0, 0, 0) without one or for a
  // vertex outside it), then scaled and offset by the position transform when there is one.
  void getVertexPosition(uint32_t vertex, TavVector3D& out) const;
  // With kFindByName in the key: the table index of the attribute called name. Otherwise its rank
  // among the attributes whose usage equals the key. -1 when no attribute has that name.
  int32_t findAttribute(uint16_t key, const char* name) const;

  uint32_t getOwnership() const { return m_uOwnership; }
  uint16_t getAttributeCount() const { return m_uAttributeCount; }
  const Attribute* getAttribute(uint32_t index) const {
    return index < m_uAttributeCount ? &m_pAttributes[index] : nullptr;
  }
  int32_t getIndexSetCount() const { return m_iIndexSetCount; }
  const IndexSet* getIndexSet(int32_t index) const {
    return index >= 0 && index < m_iIndexSetCount ? &m_pIndexSets[index] : nullptr;
  }
  const uint16_t* getIndices() const { return m_pIndices; }
  size_t getIndexCount() const { return m_uIndexCount; }
  // Vertices of the last position attribute read from JSON.
  uint32_t getVertexCount() const { return m_uVertexCount; }
  const TavVector3D& getBoundsMin() const { return m_boundsMin; }
  const TavVector3D& getBoundsMax() const { return m_boundsMax; }
  int32_t getStripGroup(uint32_t group) const { return group < 3 ? m_stripGroups[group] : 0; }
  GxRig* getRig() const { return m_pRig; }
  uint32_t getSkinSetCount() const { return m_uSkinSetCount; }
  const uint16_t* getSkinSets() const { return m_pSkinSets; }
  size_t getSkinIndexCount() const { return m_uSkinIndexCount; }
  const uint16_t* getSkinIndices() const { return m_pSkinIndices; }
  // Scale x, y, z then offset x, y, z applied by getVertexPosition; null for none.
  void setPositionTransform(const float transform[6]);

private:
  void allocateTables(int32_t attributeCount, int32_t indexSetCount);
  // Every owned array freed and every count zero.
  void clear();
  // The JSON reader; false (with a log line) for a model it refuses.
  bool readModel(const JOM::Object* model);
  bool readSkin(const JOM::Object* skin);

  uint32_t m_uOwnership;
  TavVector3D m_boundsMin;
  TavVector3D m_boundsMax;
  uint16_t m_uAttributeCount;
  Attribute* m_pAttributes;
  uint16_t* m_pIndices;
  size_t m_uIndexCount;
  uint32_t m_uVertexCount;
  uint32_t m_uSkinSetCount;
  uint16_t* m_pSkinSets;
  size_t m_uSkinIndexCount;
  uint16_t* m_pSkinIndices;
  float* m_pPositionTransform;
  int32_t m_iIndexSetCount;
  int32_t m_stripGroups[3];
  IndexSet* m_pIndexSets;
  GxRig* m_pRig;
};
