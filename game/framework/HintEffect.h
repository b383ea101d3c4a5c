#pragma once
// One flight of the hidden-object scene, drawn with two effect actors of its HUD layer:
//
//   kind           moving effect   end effect    target                 delay   spark timer
//   kFoundItem     "hintTrace"     "hintFound"   the found item         0       none (-1)
//   kHint          "hintSmoke"     "hintSpark"   the item hinted at     0.45 s  5 s
//
// A flight moves at kSpeed pixels a second in a straight line from its start to its end; start
// returns its length / kSpeed. A found item flies with its trace: it leaves the game layer's
// drawing for the HUD's (so it passes above the list), follows the trace and fades from alpha
// 255 to 0 by the distance covered; on arrival the trace leaves the screen, "hintFound" plays at
// the end point, the item hides and goes back to the game layer's drawing. A hint's smoke waits
// its delay, flies, and on arrival the spark plays at the item and the UI event "showHintObject"
// with the item's id as its target goes to the screen's UI manager; the spark is moved off screen
// when its timer runs out (5 s after the delay, or half a second after hideSparkSoon).
//
// Arrival is seen in the first update whose starting position is at least the flight's length
// from the start (a flight of length 0 arrives in its first moving update); the last step stops
// at the end point, so the end effect plays exactly there. While the delay runs
// an update does nothing else.
//
// A scene keeps ten records for found items and one for the hint; a record is idle until start.
// The effect actors belong to the HUD layer and the target to the game layer; the record only
// points at them. A HUD layer without one of the four effect actors draws that part of the
// flight not at all (logged once per start); the flight itself still runs.
#include <cstdint>

#include "engine/core/math/Vector2D.h"

class UIActor;
class UIActorEffect;
class UILayer;
class UIManager;

class HintEffect {
public:
  enum Kind : int32_t { kUnset = -1, kHint = 0, kFoundItem = 1 };

  static constexpr float kSpeed = 800.0f;            // pixels a second
  static constexpr float kHintDelay = 0.45f;         // seconds before a hint's smoke moves
  static constexpr float kHintSparkTime = 5.0f;      // seconds until the hint's spark goes
  static constexpr float kSparkSoonTime = 0.5f;      // hideSparkSoon
  static constexpr float kLabelOffset = 40.0f;       // a found item ends this far right of its label
  static constexpr float kSparkParkX = -100.0f;      // where a spent spark is put
  static constexpr float kSparkParkY = -100.0f;
  static constexpr float kTraceParkX = -1000.0f;     // where a spent trace or smoke is put
  static constexpr float kTraceParkY = -1000.0f;
  // Where a hint's smoke starts on the 1024 by 768 screen (the hint button).
  static constexpr float kHintStartX = 918.0f;
  static constexpr float kHintStartY = 647.0f;

  HintEffect();

  // Starts a flight from from to to (kFoundItem: to is the label's position; the end lies
  // kLabelOffset to its right) and returns its duration in seconds. hudLayer holds the effect
  // actors; gameLayer is the target's own layer, which a found item returns to on arrival.
  // Another kind is a programming error: assertion, nothing starts, 0.
  float start(UILayer* hudLayer, UILayer* gameLayer, const TavVector2D& from, const TavVector2D& to, int32_t kind,
              UIActor* target);
  // Advances the flight by dt seconds; the UI manager receives the hint's "showHintObject".
  void update(float dt, UIManager* manager);
  bool isActive() const { return active; }
  // The spark goes off screen 0.5 s from now.
  void hideSparkSoon() { sparkTimer = kSparkSoonTime; }
  // Forgets the three actors (their UI is about to go). A found item still flying first goes
  // back to its own layer's drawing, so that no layer keeps drawing it after its owner is gone.
  void clear();

  UIActorEffect* effect;      // moving effect: "hintTrace" or "hintSmoke"
  UIActorEffect* endEffect;   // end effect: "hintFound" or "hintSpark"
  UIActor* target;            // the found item, or the item hinted at
  TavVector2D startPoint;     // where the flight began
  TavVector2D direction;      // unit vector from start to end
  TavVector2D position;       // current position
  float distanceSq;           // squared length of the whole flight
  bool active;                // a flight is under way
  float delay;                // seconds before the flight moves
  float sparkTimer;           // seconds until endEffect goes; -1 when not running
  int32_t kind;               // Kind

private:
  // A found item's target goes back from the HUD's drawing to its own layer's.
  void returnTarget();

  TavVector2D m_end;          // where the flight ends
  UILayer* m_pTargetHome;     // the layer a found item came from
  bool m_bTargetAway;         // the target draws in the HUD layer
};
