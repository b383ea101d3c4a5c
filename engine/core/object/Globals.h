#pragma once
#include <cfloat>
#include <new>

#include "engine/core/math/Colour.h"

// Process-wide constants and the rule for global objects.
//
// Plain constants are constexpr: they hold their values before any constructor runs and have
// nothing to destroy, so no translation unit can see them unset.
//
// A global object with a constructor (strings, lists) is reached through an accessor made by
// TAV_GLOBAL: it is built on first use, in static storage, and never destroyed, so it is valid
// before main, during static destruction and at exit, whatever the order in which translation
// units and libraries initialise.

inline constexpr TavColour colourBlack(0, 0, 0, 255);
inline constexpr TavColour colourWhite(255, 255, 255, 255);
inline constexpr TavColour colourClear(0, 0, 0, 0);
inline constexpr TavColour colourGrey(128, 128, 128, 255);
inline constexpr TavColour colourGray(128, 128, 128, 255);
inline constexpr TavColour colourBlue(0, 0, 255, 255);
inline constexpr TavColour colourCyan(0, 255, 255, 255);
inline constexpr TavColour colourGreen(0, 255, 0, 255);
inline constexpr TavColour colourMagenta(255, 0, 255, 255);
inline constexpr TavColour colourRed(255, 0, 0, 255);
inline constexpr TavColour colourYellow(255, 255, 0, 255);

// The largest finite float (bits 0x7F7FFFFF): what "inf" stands for in animation repeat counts.
inline constexpr float floatMax = FLT_MAX;

// Defines `Type& accessor()`, returning the one object built with the given constructor
// arguments on first use. Thread-safe first use; never destroyed (static storage, so the
// leak checker sees it as reachable).
#define TAV_GLOBAL(Type, accessor, ...)                                   \
  Type& accessor() {                                                      \
    alignas(Type) static unsigned char s_storage[sizeof(Type)];           \
    static Type* const s_object = new (s_storage) Type(__VA_ARGS__);      \
    return *s_object;                                                     \
  }
