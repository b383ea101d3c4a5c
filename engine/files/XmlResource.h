#pragma once
#include <cstddef>
#include <cstdint>

#include <tinyxml.h>

#include "engine/core/containers/Array.h"
#include "engine/files/DataResource.h"

// An XML file (".xml") or an encrypted XML file (".exml": the whole file Blowfish-enciphered in
// ECB mode under the engine's XML key, deciphered in memory while loading). Keeps the text (with
// a terminating zero, counted in the data size) and its parsed TinyXML document.
//
// Elements are found by tag and "id" below the document's root element, whose tag is one of two
// process-wide root tags ("TAV" and "ZRT" once the common module has set them), following
// "Include" elements into other loaded XML resources.
class XmlResource : public DataResource {
public:
  XmlResource();
  ~XmlResource() override;

  TAV_CLASS_NAME(XmlResource)

  void unload() override;
  bool load(void* data, size_t size) override;

  TiXmlDocument* getDocument() const { return m_pDocument; }

  // The first element of the given tag whose "id" equals id (any element of the tag when id is
  // empty), searched depth-first in document order below the root element, then through the
  // root's "Include" elements in order. Null when nothing matches or there is no document.
  TiXmlElement* getElement(const TavWString& type, const TavWString& id) const;
  // The same; the flag is not used (an empty id already matches any element of the type).
  TiXmlElement* getElement(const TavWString& type, const TavWString& id, bool anyId) const;
  // The root element: the first top-level element named by the primary root tag, else the first
  // named by the secondary one; null when neither is there.
  TiXmlElement* getRootElement() const;

  // The root tags, stored as UTF-8 in process-wide storage created on first use.
  static void initStatics();
  // Frees the primary tag's storage (the platform module's shut-down).
  static void releaseStatics();
  static void setRootElementName(const TavWString& tag);
  static void setSecondaryRootElementName(const TavWString& tag);
  static const char* getRootElementName();
  static const char* getSecondaryRootElementName();

  // Zero bytes behind every text handed to the parser: the longest step it takes from one byte
  // is a four-byte UTF-8 sequence, so a text cut after any lead byte still ends on a zero.
  static constexpr size_t kParserPadding = 8;
  // The text as the parser must get it: a resource buffer (freeResourceBuffer) holding the size
  // bytes and kParserPadding zeros behind them. Null when it cannot be allocated. Every text the
  // engine or its tools hand to TinyXML goes through here.
  static char* copyParserText(const void* data, size_t size);
  // Parses size bytes of text into document through a padded copy. False, with the document
  // left empty, when the text nests deeper than kMaxDepth or no copy can be made; otherwise the
  // parse's own result (an error is in the document).
  static bool parseText(TiXmlDocument& document, const void* data, size_t size,
                        TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

  // Deepest element nesting a document may have. Deeper text is refused before it reaches the
  // parser, whose recursion would otherwise follow the data's depth.
  static constexpr size_t kMaxDepth = 256;
  // The element nesting depth of the text as the parser will see it, stopping as soon as it
  // exceeds limit.
  static size_t measureDepth(const char* text, size_t length, size_t limit);

private:
  TiXmlElement* findInDocument(const char* type, const char* id) const;
  // visited: every file searched so far; chain: the files whose includes lead here.
  TiXmlElement* search(const char* type, const char* id, TavArray<const XmlResource*>& visited,
                       TavArray<const XmlResource*>& chain) const;

  TiXmlDocument* m_pDocument;
};
