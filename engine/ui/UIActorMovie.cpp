/*
 * Wraps a movie actor as a UI actor, passing on visibility, colour and layer membership while the
 * movie actor holds the file name and the player. The "resource" attribute names the file, and
 * acquireResources starts or continues playback. The UI actor keeps no playback state of its own,
 * so questions about the movie go to the movie actor.
 */
#include "engine/ui/UIActorMovie.h"

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"

UIActorMovie::UIActorMovie() : m_pMovie(new GxActor2DMovie()) { m_pMovie->setParent(this); }

UIActorMovie::~UIActorMovie() {
  // Cut first, so the movie's destructor cannot call back into this actor while it is being
  // destroyed.
  m_pMovie->setParent(nullptr);
  delete m_pMovie;
}

GxActor2D* UIActorMovie::getGxActor2D() { return m_pMovie; }

// The movie is reset first, so playback has ended before the base state is cleared.
void UIActorMovie::reset() {
  m_pMovie->reset();
  UIActor::reset();
}

void UIActorMovie::update(float dt) {
  UIActor::update(dt);
  // Copied after the base update, so a colour changed there shows in the same frame.
  m_pMovie->setColor(getColor());
}

void UIActorMovie::setVisible(bool visible) {
  UIActor::setVisible(visible);
  m_pMovie->setVisible(visible);
}

void UIActorMovie::acquireResources() {
  // A player that has reached the end is dropped, so play starts the movie again.
  if (m_pMovie->getPlayer() && !m_pMovie->isPlaying()) m_pMovie->stop();
  m_pMovie->play();
}

void UIActorMovie::setLayer(UILayer* layer) {
  UIActor::setLayer(layer);
  if (layer && layer->getLayer2D()) layer->getLayer2D()->addActor(m_pMovie);
}

void UIActorMovie::insertIntoLayer(UILayer* layer, UIActor* before) {
  if (!layer || !layer->getLayer2D()) return;
  layer->getLayer2D()->insertActorBefore(m_pMovie, before ? before->getGxActor2D() : nullptr);
}

bool UIActorMovie::removeFromLayer() {
  UILayer* layer = getLayer();
  // The 2D layer must let go of the movie actor while the UI layer is still known.
  if (layer && layer->getLayer2D()) layer->getLayer2D()->removeActor(m_pMovie);
  return UIActor::removeFromLayer();
}

bool UIActorMovie::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActorMovie::setAttribute");
    return false;
  }
  if (attribute->m_name == "resource") {
    // Does not call play: that is left to acquireResources.
    m_pMovie->setMovieFile(attribute->m_value);
    return true;
  }
  return UIActor::setAttribute(attribute);
}

void UIActorMovie::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIActor");
  serializer.writeAttribute("class", "UIActorMovie");
  writeAttributes(serializer);
  serializer.endElement();
}

void UIActorMovie::writeAttributes(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  UIActor::writeAttributes(serializer);
  // The name is read back from the movie actor, its only holder, so a file set directly on that
  // actor is written too.
  const TavWString file = m_pMovie->getMovieFile();
  if (!file.isEmptyString()) serializer.writeAttribute("resource", TavWStringToChar(file).c_str());
}
