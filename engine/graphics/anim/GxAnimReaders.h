#pragma once
#include <cstdint>

class GxAnim;
class GxAnimEvent;
class TiXmlElement;

// The readers of an animation element's playback attributes and "AnimEvent" children, shared by
// every loader that reads animations (sprites, the attribute animation library, the UI, the
// scene and pane loaders).
//
// Playback attributes, each applied only when present, in this order: "repeat" ("inf" endless,
// else a number), "minFrame", "maxFrame", "updateRate", "paused", "reversed", "discrete" (each
// true exactly for "true"), "start" ("random" or a frame), then the "AnimEvent" children, then
// "blendMode" ("never", "from", "to", "always"; any other word changes nothing).
//
// "AnimEvent" children carry "id", "type", "frames" (comma list of numbers) and "params" (comma
// list of texts). The category follows the type: "sound" 16 when the params name one of the
// special sounds ("RanFS", "Effort_PH", "RanWhoosh"), else 2; "special_sound" 16;
// "remote_sound" 4; "remote_rumble" 8; anything else 1. An event without "id" is logged and
// skipped; one whose id the animation already has is dropped, and the first stays.

// A null animation or element is a programming error, reported through the assertion channel.
void parseGxAnimAttribs(GxAnim* anim, const TiXmlElement* element);
// Does nothing for a null animation or element.
void parseAnimEvents(GxAnim* anim, const TiXmlElement* element);

// The category of an event of the given type and parameter text (either may be null); the UI
// actors' own event reader uses the same rules.
uint8_t animEventCategory(const char* type, const char* params);

// One "AnimEvent" element as a new event (id, category, type, frames, params), which the caller
// owns; null, with a log line ("ERROR: <logPrefix>AnimEvent without "id" - Skipped ..."), when it
// has no "id". The readers of animations and of UI actors share it.
GxAnimEvent* readAnimEvent(const TiXmlElement* element, const char* logPrefix = "");
