#pragma once
// A UI actor that shows a movie: it owns a GxActor2DMovie, is its parent and gives it its
// colour every frame. "resource" names the movie file (a name from data: an absolute name or
// one with a ".." segment plays nothing, logged). Playback starts each time the actor's layer
// enters the graphics manager's lists (added or resumed: acquireResources); a movie still
// running goes on, an ended one starts again from the start. Removing or suspending the layer
// does not stop it; game code stops it through getMovieActor, and reset or destruction ends
// it (the decoder thread is gone when they return). Hit test: UIActor's border rectangle.
//
// Writer: the UIActor attributes, then "resource" when a file is named.
#include <cstdint>

#include "engine/ui/UIActor.h"

class GxActor2DMovie;

class UIActorMovie : public UIActor {
public:
  TAV_CLASS_NAME(UIActorMovie)

  UIActorMovie();
  ~UIActorMovie() override;
  UIActorMovie(const UIActorMovie&) = delete;
  UIActorMovie& operator=(const UIActorMovie&) = delete;

  // The movie actor's reset (playback ends), then UIActor's.
  void reset() override;
  void update(float dt) override;
  void setVisible(bool visible) override;
  int32_t getUIActorType() const override { return kTypeMovie; }
  void acquireResources() override;
  void releaseResources() override {}
  GxActor2D* getGxActor2D() override;
  void insertIntoLayer(UILayer* layer, UIActor* before) override;
  void setLayer(UILayer* layer) override;
  bool removeFromLayer() override;

  // UIObject
  void writeXml(Serializer& serializer) override;
  bool setAttribute(UIAttribute* attribute) override;
  void writeAttributes(Serializer& serializer) override;

  GxActor2DMovie* getMovieActor() const { return m_pMovie; }

private:
  GxActor2DMovie* m_pMovie;
};
