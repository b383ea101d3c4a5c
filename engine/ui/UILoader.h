#pragma once
// Reads the UI XML of a screen into a UIManager, and writes it back.
//
// A "UIManager" element holds, each kind in document order: "UIInclude" (id of another
// "UIManager" element read into the same manager at that point), "UIStyle", "UIEventHandlers"
// (first definition of a key wins), the first "Anim2DLib" ("res": an XML resource whose first
// "GxAnim2DAttribute" element fills the animation library), the first direct
// "GxAnim2DAttribute", and "UILayer" entries; then "initLayer". "id" and "loadAll" are read
// before the includes. Layer elements are read when their layer is loaded (loadLayer).
//
// "UIInclude" and every "inherit" are looked up in the manager's XML resource (and the files it
// includes). A chain that comes back to an element already being read is logged and cut. Data
// errors (a "UICommand" without "command", duplicate layer or actor ids) are logged and the
// element skipped; loading goes on. A "class" naming a class of the wrong kind gives the plain
// class, with a log line.
class Serializer;
class TiXmlElement;
class UIActor;
class UICommand;
class UIEventHandler;
class UIEventHandlers;
class UILayer;
class UIManager;
class UIObject;
class UIStyle;
class XmlResource;

namespace UILoader {

UIManager* load(XmlResource* resource, const TiXmlElement* element, UIManager* manager);
UILayer* loadLayer(const TiXmlElement* element, UILayer* layer, UIManager* manager);
UIObject* loadObject(const TiXmlElement* element, UIObject* object, UIManager* manager);
UIStyle* loadStyle(const TiXmlElement* element, UIStyle* style, UIManager* manager);
UIEventHandlers* loadEventHandlers(const TiXmlElement* element, UIEventHandlers* handlers, UIManager* manager);
// False (the command is not added) for a "UICommand" without "command".
bool loadCommand(const TiXmlElement* element, UICommand* command);
UIEventHandler* loadEventHandler(const TiXmlElement* element, UIEventHandler* handler);
// Re-applies the "text" attribute of the actors of the loaded layers (every loaded layer when
// loadAll is set, else only the active one).
void reloadTexts(XmlResource* resource, const TiXmlElement* element, UIManager* manager);

}  // namespace UILoader

namespace UIActorLoader {
UIActor* load(const TiXmlElement* element, UIActor* actor, UIManager* manager);
}

// Element "UIManager": "id", "initLayer", "loadAll" ("true"), the animation library, the
// registered styles and handler sets, then every loaded layer in id order.
void writeUIManagerXml(Serializer& serializer, UIManager* manager);
