#pragma once
// The styles of a screen file read the way the UI reads them: the file's own "UIStyle" elements
// and those of the files it includes (each file once), then an actor's own attributes over its
// style's. For the tests that look at the sample's layouts without building the screens.
#include <tinyxml.h>

#include <map>
#include <set>
#include <string>

namespace uistyles {

using Attributes = std::map<std::string, std::string>;

class UIStyleReader {
public:
  // dataDir ends with "/".
  explicit UIStyleReader(std::string dataDir) : m_dataDir(std::move(dataDir)) {}

  bool load(const std::string& file, TiXmlDocument& doc) const {
    return doc.LoadFile((m_dataDir + file).c_str()) && doc.RootElement();
  }

  // The styles of a loaded screen file and of the files it includes.
  void readStyles(const std::string& file, TiXmlDocument& doc) {
    if (!m_visited.insert(file).second) return;
    readStylesBelow(doc.RootElement());
  }

  // An actor element's attributes: its style's, then its own over them.
  Attributes actorAttributes(TiXmlElement* actor) const {
    Attributes out;
    if (const char* style = actor->Attribute("style")) {
      auto found = m_styles.find(style);
      if (found != m_styles.end()) out = found->second;
    }
    for (TiXmlAttribute* a = actor->FirstAttribute(); a; a = a->Next()) out[a->Name()] = a->Value();
    return out;
  }

private:
  void readStylesBelow(TiXmlElement* parent) {
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string name = e->Value();
      if (name == "Include" && e->Attribute("file")) {
        TiXmlDocument included;
        if (load(e->Attribute("file"), included)) readStyles(e->Attribute("file"), included);
      } else if (name == "UIStyle" && e->Attribute("id")) {
        Attributes& style = m_styles[e->Attribute("id")];
        for (TiXmlElement* a = e->FirstChildElement("UIAttribute"); a; a = a->NextSiblingElement("UIAttribute")) {
          if (a->Attribute("name") && a->Attribute("value")) style[a->Attribute("name")] = a->Attribute("value");
        }
      } else if (name != "UILayer") {
        readStylesBelow(e);
      }
    }
  }

  std::string m_dataDir;
  std::set<std::string> m_visited;
  std::map<std::string, Attributes> m_styles;
};

}  // namespace uistyles
