/*
 * Defines the shared text constants that UI code compares attribute, layer, command and event
 * names with. The text must match the spelling used in the UI XML, as the comparison is by
 * content. UIManager also hands out the addresses of some event names, so these objects must stay
 * in place for the whole run. Their constructors run at start-up, in no fixed order relative to
 * globals of other source files, so such globals must not read them while being constructed.
 */
#include "engine/ui/UINames.h"

namespace UINames {

// The header's extern declarations give these constants external linkage; a namespace-level const
// without one would be private to this source file.
const TavWString kEmpty;

const TavWString kVisible("visible");
const TavWString kBorder("border");
const TavWString kPosition("position");
const TavWString kTranslate("translate");
const TavWString kInitAnim("initAnim");
const TavWString kRotateCenter("rotateCenter");
const TavWString kBlend("blend");
const TavWString kColorBlend("colorBlend");
const TavWString kFocusable("focusable");

const TavWString kText("text");
const TavWString kTextFont("textFont");
const TavWString kTextColor("textColor");
const TavWString kTextFlags("textFlags");
const TavWString kTextVisible("textVisible");
const TavWString kTextOffset("textOffset");
const TavWString kTextLayout("textLayout");
const TavWString kTextLineLength("textLineLength");
const TavWString kTextLineSpacing("textLineSpacing");
const TavWString kTextCharSpacing("textCharSpacing");
const TavWString kTextOutline("textOutline");
const TavWString kTextOutlineFont("textOutlineFont");
const TavWString kTextOutlineColor("textOutlineColor");

const TavWString kSpriteAnim("spriteAnim");
const TavWString kSpriteAnimFrame("spriteAnimFrame");
const TavWString kSpriteVisible("spriteVisible");
const TavWString kSpriteRepeat("spriteRepeat");
const TavWString kSpriteResource("spriteResource");
const TavWString kPauseAnim("pauseAnim");

const TavWString kResource("resource");
const TavWString kTexture("texture");
const TavWString kRows("rows");
const TavWString kCols("cols");
const TavWString kFps("fps");

const TavWString kLoadAll("loadAll");
const TavWString kSprite("sprite");
const TavWString kBg("bg");
const TavWString kTop("top");
const TavWString kBottom("bottom");
const TavWString kInit("init");
const TavWString kBgAlpha("bgAlpha");

const TavWString kFocus("focus");
// UIObject compares "setStyle", "sendEvent" and "setLayer" as literals of its own, so a changed
// spelling must be changed there too.
const TavWString kSetStyle("setStyle");
const TavWString kSendEvent("sendEvent");
const TavWString kSetLayer("setLayer");
const TavWString kPlaySound("playSound");
const TavWString kPlayAnim("playAnim");
const TavWString kRestart("restart");
const TavWString kAction("action");

// UIManager makes this from a key-down input. UIObject's key filter repeats this text and
// "buttonRelease" as literals.
const TavWString kButtonPress("buttonPress");
const TavWString kButtonRelease("buttonRelease");
const TavWString kButtonCodePress("buttonCodePress");
const TavWString kStylusDown("stylusDown");
const TavWString kStylusUp("stylusUp");
// Made from a stylus move input, although the input type is called StylusMove.
const TavWString kStylusDrag("stylusDrag");
const TavWString kStylusTap("stylusTap");
const TavWString kFocused("focused");
const TavWString kDefocused("defocused");
const TavWString kActivated("activated");
const TavWString kEnabled("enabled");
const TavWString kDisabled("disabled");

}  // namespace UINames
