#include "engine/files/XmlResource.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <tinyxml.h>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Assert.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/IOFile.h"
#include "engine/files/Keys.h"
#include "engine/files/ResourceManager.h"

namespace {

// Room for 32 characters of UTF-8 and a terminator; a longer tag is cut at a character boundary.
struct RootTag {
  char text[33];
};

RootTag* s_pPrimaryTag = nullptr;
RootTag* s_pSecondaryTag = nullptr;

RootTag* createTag() {
  SetHeap heap(kHeapGeneral);
  RootTag* tag = new (std::nothrow) RootTag;
  if (tag) tag->text[0] = 0;
  return tag;
}

void storeTag(RootTag* tag, const TavWString& value) {
  if (!tag) {
    TAV_ASSERT_MSG(false, "Something terribly wrong has happened.");
    return;
  }
  TavWStringToChar utf8(value);
  const char* text = utf8.c_str();
  size_t length = std::strlen(text);
  if (length > sizeof(tag->text) - 1) {
    length = sizeof(tag->text) - 1;
    // Do not leave half of a multi-byte character at the end.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(tag->text, text, length);
  tag->text[length] = 0;
}

bool containsNoCase(const TavWString& text, const char* needle) {
  return text.find(TavWString(needle), 0, -1, false) >= 0;
}

bool startsWith(const char* text, const char* end, const char* prefix) {
  size_t n = std::strlen(prefix);
  return static_cast<size_t>(end - text) >= n && std::memcmp(text, prefix, n) == 0;
}

// Advances past the first occurrence of terminator at or after p (or to end).
const char* skipPast(const char* p, const char* end, const char* terminator) {
  size_t n = std::strlen(terminator);
  while (p < end) {
    if (static_cast<size_t>(end - p) >= n && std::memcmp(p, terminator, n) == 0) return p + n;
    ++p;
  }
  return end;
}

// Advances past the next ">" at or after p that is not inside a quoted value.
const char* skipTag(const char* p, const char* end, bool& selfClosing) {
  selfClosing = false;
  char previous = 0;
  while (p < end) {
    char c = *p;
    if (c == '"' || c == '\'') {
      const char* close = static_cast<const char*>(std::memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
      if (!close) return end;
      p = close + 1;
      previous = c;
      continue;
    }
    if (c == '>') {
      selfClosing = previous == '/';
      return p + 1;
    }
    previous = c;
    ++p;
  }
  return end;
}

}  // namespace

XmlResource::XmlResource() : m_pDocument(nullptr) {}

XmlResource::~XmlResource() {
  delete m_pDocument;
  m_pDocument = nullptr;
}

void XmlResource::unload() {
  delete m_pDocument;
  m_pDocument = nullptr;
  DataResource::unload();
}

size_t XmlResource::measureDepth(const char* text, size_t length, size_t limit) {
  // Follows how the parser walks the text: comments and CDATA are skipped whole, other "<!" and
  // "<?" nodes and end tags run to the next ">", an element tag runs to its ">" outside quoted
  // values and opens a level unless it ends with "/>", and an end tag closes one.
  const char* p = text;
  const char* end = text + length;
  size_t depth = 0;
  size_t deepest = 0;
  while (p < end) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!lt) break;
    p = lt;
    if (startsWith(p, end, "<!--")) {
      p = skipPast(p + 4, end, "-->");
    } else if (startsWith(p, end, "<![CDATA[")) {
      p = skipPast(p + 9, end, "]]>");
    } else if (startsWith(p, end, "</")) {
      p = skipPast(p + 2, end, ">");
      if (depth > 0) --depth;
    } else if (startsWith(p, end, "<?") || startsWith(p, end, "<!")) {
      p = skipPast(p + 2, end, ">");
    } else {
      bool selfClosing = false;
      p = skipTag(p + 1, end, selfClosing);
      if (!selfClosing) {
        ++depth;
        if (depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
      }
    }
  }
  return deepest;
}

char* XmlResource::copyParserText(const void* data, size_t size) {
  if (size > SIZE_MAX - kParserPadding) return nullptr;
  char* text = static_cast<char*>(allocateResourceBuffer(size + kParserPadding));
  if (!text) return nullptr;
  if (size > 0 && data) std::memcpy(text, data, size);
  std::memset(text + size, 0, kParserPadding);
  return text;
}

bool XmlResource::parseText(TiXmlDocument& document, const void* data, size_t size, TiXmlEncoding encoding) {
  document.Clear();
  char* text = copyParserText(data, size);
  if (!text) return false;
  bool parsed = false;
  if (measureDepth(text, size, kMaxDepth) <= kMaxDepth) {
    document.Parse(text, nullptr, encoding);
    parsed = !document.Error();
  }
  freeResourceBuffer(text);
  return parsed;
}

bool XmlResource::load(void* data, size_t size) {
  // The text is kept with a terminating zero, counted in the stored size, and more zeros behind
  // it: the parser steps over a whole UTF-8 sequence as its lead byte announces, so a text that
  // ends inside one would otherwise be read past its end.
  if (size > SIZE_MAX - kParserPadding) {
    TAV_LOG_AT("ERROR: XML resource %s is too large", TavWStringToChar(getFileName()).c_str());
    freeResourceBuffer(data);
    unload();
    return false;
  }
  char* text = copyParserText(data, size);
  if (!text) {
    TAV_LOG_AT("ERROR: Not enough memory for XML resource %s", TavWStringToChar(getFileName()).c_str());
    freeResourceBuffer(data);
    unload();
    return false;
  }
  freeResourceBuffer(data);

  if (containsNoCase(getFileName(), ".exml")) {
    if ((size & 7) != 0) {
      // Not a whole number of cipher blocks: not ours, or damaged. No document.
      TAV_LOG_AT("ERROR: Encrypted XML %s is not a whole number of 8-byte blocks (%zu bytes)",
                 TavWStringToChar(getFileName()).c_str(), size);
      freeResourceBuffer(text);
      unload();
      return false;
    }
    BlowfishCipher cipher;
    cipher.setKey(kXmlKey, kXmlKeyLength);
    cipher.decryptECB(reinterpret_cast<uint8_t*>(text), size);
    cipher.clear();
  }

  DataResource::load(text, size + 1);

  if (measureDepth(text, size, kMaxDepth) > kMaxDepth) {
    TAV_LOG_AT("ERROR: XML %s nests elements deeper than %zu levels", TavWStringToChar(getFileName()).c_str(),
               kMaxDepth);
    return false;
  }

  m_pDocument = new (std::nothrow) TiXmlDocument();
  if (!m_pDocument) return false;
  TiXmlBase::SetCondenseWhiteSpace(false);
  // A malformed file keeps what was parsed before the error; the error is logged.
  m_pDocument->Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
  if (m_pDocument->Error()) {
    TAV_LOG_AT("ERROR: XML %s: %s at row %d, column %d", TavWStringToChar(getResID()).c_str(),
               m_pDocument->ErrorDesc(), m_pDocument->ErrorRow(), m_pDocument->ErrorCol());
  }
  return true;
}

TiXmlElement* XmlResource::getRootElement() const {
  if (!m_pDocument) return nullptr;
  const char* primary = getRootElementName();
  if (primary && primary[0]) {
    if (TiXmlElement* root = m_pDocument->FirstChildElement(primary)) return root;
  }
  const char* secondary = getSecondaryRootElementName();
  if (secondary && secondary[0]) return m_pDocument->FirstChildElement(secondary);
  return nullptr;
}

TiXmlElement* XmlResource::findInDocument(const char* type, const char* id) const {
  TiXmlElement* root = getRootElement();
  if (!root) return nullptr;
  // Depth-first in document order, without recursion: each child, then its subtree, then the
  // next child. The root itself is not a candidate.
  TiXmlElement* node = root->FirstChildElement();
  while (node) {
    const char* value = node->Value();
    if (!value) {
      TAV_ASSERT_MSG(false, "Invalid element type requested");
      return nullptr;
    }
    if (std::strcmp(value, type) == 0) {
      if (!id[0]) return node;
      const char* nodeId = node->Attribute("id");
      if (nodeId && std::strcmp(nodeId, id) == 0) return node;
    }
    if (TiXmlElement* child = node->FirstChildElement()) {
      node = child;
      continue;
    }
    while (node && node != root) {
      if (TiXmlElement* sibling = node->NextSiblingElement()) {
        node = sibling;
        break;
      }
      TiXmlNode* parent = node->Parent();
      node = (parent && parent != root) ? parent->ToElement() : nullptr;
    }
    if (node == root) node = nullptr;
  }
  return nullptr;
}

TiXmlElement* XmlResource::search(const char* type, const char* id, TavArray<const XmlResource*>& visited,
                                  TavArray<const XmlResource*>& chain) const {
  visited.add(this);
  if (TiXmlElement* found = findInDocument(type, id)) return found;
  TiXmlElement* root = getRootElement();
  if (!root) return nullptr;
  chain.add(this);
  TiXmlElement* found = nullptr;
  for (TiXmlElement* include = root->FirstChildElement("Include"); include && !found;
       include = include->NextSiblingElement("Include")) {
    const char* file = include->Attribute("file");
    if (!file) continue;
    TavWString fileName(file);
    // A name from data resolves below the data roots only.
    if (!checkDataName(fileName, "Include")) continue;
    TavResource* resource = ResourceManager::getInstance()->getResource(fileName);
    const XmlResource* xml = dynamic_cast<const XmlResource*>(resource);
    if (!xml) continue;
    if (visited.indexOf(xml) != TavArray<const XmlResource*>::invalidIndex) {
      // Searched already without a hit. Only a file that includes one of the files on the way
      // to it is a cycle; two files including the same third one is not.
      if (chain.indexOf(xml) != TavArray<const XmlResource*>::invalidIndex) {
        TAV_LOG_AT("ERROR: Include cycle: %s includes %s again", TavWStringToChar(getResID()).c_str(), file);
      }
      continue;
    }
    found = xml->search(type, id, visited, chain);
  }
  chain.popBack();
  return found;
}

TiXmlElement* XmlResource::getElement(const TavWString& type, const TavWString& id) const {
  if (!m_pDocument) return nullptr;
  TavWStringToChar typeText(type);
  TavWStringToChar idText(id);
  TavArray<const XmlResource*> visited;
  TavArray<const XmlResource*> chain;
  return search(typeText.c_str(), idText.c_str(), visited, chain);
}

TiXmlElement* XmlResource::getElement(const TavWString& type, const TavWString& id, bool) const {
  return getElement(type, id);
}

void XmlResource::initStatics() {
  if (!s_pPrimaryTag) s_pPrimaryTag = createTag();
  if (!s_pSecondaryTag) s_pSecondaryTag = createTag();
}

void XmlResource::releaseStatics() {
  delete s_pPrimaryTag;
  s_pPrimaryTag = nullptr;
}

void XmlResource::setRootElementName(const TavWString& tag) {
  initStatics();
  storeTag(s_pPrimaryTag, tag);
}

void XmlResource::setSecondaryRootElementName(const TavWString& tag) {
  initStatics();
  storeTag(s_pSecondaryTag, tag);
}

const char* XmlResource::getRootElementName() {
  if (!s_pPrimaryTag) {
    TAV_ASSERT_MSG(false, "Statics must be initialized before calling this function");
    return nullptr;
  }
  TAV_ASSERT_MSG(s_pPrimaryTag->text[0] != 0, "Root tag must not be \"\"");
  return s_pPrimaryTag->text;
}

const char* XmlResource::getSecondaryRootElementName() {
  if (!s_pSecondaryTag) {
    TAV_ASSERT_MSG(false, "Statics must be initialized before calling this function");
    return nullptr;
  }
  return s_pSecondaryTag->text;
}
