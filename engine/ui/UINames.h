#pragma once
// The names the UI compares (attributes, commands, events), made once at start-up and shared
// with the game's screens. Each holds exactly the text after its "k" (first letter in lower case).
#include "engine/core/text/TavWString.h"

namespace UINames {

// The empty name every emptiness test compares with.
extern const TavWString kEmpty;

// Attribute names of actors.
extern const TavWString kVisible;
extern const TavWString kBorder;
extern const TavWString kPosition;
extern const TavWString kTranslate;
extern const TavWString kInitAnim;
extern const TavWString kRotateCenter;
extern const TavWString kBlend;
extern const TavWString kColorBlend;
extern const TavWString kFocusable;

// Attribute names of text actors.
extern const TavWString kText;
extern const TavWString kTextFont;
extern const TavWString kTextColor;
extern const TavWString kTextFlags;
extern const TavWString kTextVisible;
extern const TavWString kTextOffset;
extern const TavWString kTextLayout;
extern const TavWString kTextLineLength;
extern const TavWString kTextLineSpacing;
extern const TavWString kTextCharSpacing;
extern const TavWString kTextOutline;
extern const TavWString kTextOutlineFont;
extern const TavWString kTextOutlineColor;

// Attribute names of buttons.
extern const TavWString kSpriteAnim;
extern const TavWString kSpriteAnimFrame;
extern const TavWString kSpriteVisible;
extern const TavWString kSpriteRepeat;
extern const TavWString kSpriteResource;
extern const TavWString kPauseAnim;

// Attribute names of effects and movies.
extern const TavWString kResource;
extern const TavWString kTexture;
extern const TavWString kRows;
extern const TavWString kCols;
extern const TavWString kFps;

// Layer names.
extern const TavWString kLoadAll;
extern const TavWString kSprite;
extern const TavWString kBg;
extern const TavWString kTop;
extern const TavWString kBottom;
extern const TavWString kInit;
extern const TavWString kBgAlpha;

// Command names.
extern const TavWString kFocus;
extern const TavWString kSetStyle;
extern const TavWString kSendEvent;
extern const TavWString kSetLayer;
extern const TavWString kPlaySound;
extern const TavWString kPlayAnim;
extern const TavWString kRestart;
extern const TavWString kAction;

// Event names ("enabled" is tested as an attribute name; no event "enabled" or "disabled" is raised).
extern const TavWString kButtonPress;
extern const TavWString kButtonRelease;
extern const TavWString kButtonCodePress;
extern const TavWString kStylusDown;
extern const TavWString kStylusUp;
extern const TavWString kStylusDrag;
extern const TavWString kStylusTap;
extern const TavWString kFocused;
extern const TavWString kDefocused;
extern const TavWString kActivated;
extern const TavWString kEnabled;
extern const TavWString kDisabled;

}  // namespace UINames
