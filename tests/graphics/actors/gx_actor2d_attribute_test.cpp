// 2D actor attributes: the local and world matrices, colour with its change hook, the blend
// bytes, reset, and attribute animations stepped by update.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/actors/GxActor2D.h"
#include "engine/graphics/actors/GxActor2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"

namespace {

// Counts the calls of the colour hook, so a test can tell a real change from a setter called with
// the value already there.
class CountingActor : public GxActor2DAttribute {
public:
  void onColorChanged() override { ++changes; }
  int changes = 0;
};

// Asking for the world matrix also rebuilds a stale local one, so this call clears the actor's
// dirty flag as a side effect.
TavVector2D mapped(GxActor2DAttribute& actor, TavVector2D point) {
  TavMatrix2D world;
  actor.getWorldMatrix(world);
  return world.transformPoint(point);
}

// An animation of two keys 30 frames (one second) apart.
void twoKeys(GxAnim2DAttribute& anim, const KeyFrameData& first, const KeyFrameData& second) {
  // The keys are copied because their frame numbers are overwritten here; callers only fill in the
  // values to animate.
  KeyFrameData a = first, b = second;
  a.frame = 0;
  b.frame = 30;
  anim.addKeyFrame(a);
  anim.addKeyFrame(b);
  anim.setMaxFrame(30);
}

TEST(Actor2DAttribute, LocalMatrixCases) {
  struct Case {
    const char* name;
    TavVector2D position, scale, skew, centre;
    float rotation;
    TavVector2D point, want;
  };
  const float halfPi = static_cast<float>(M_PI / 2);
  // Each row gives a point in the actor's own space and where it must land. For the scale about
  // the centre: (11, 12) - (10, 10) = (1, 2), scaled by (2, 3) to (2, 6), plus the position (50,
  // 50) gives (52, 56). The turn takes (2, 0) to (0, 2) and so to (50, 52).
  const Case cases[] = {
      {"centre lands on the position", {100, 100}, {1, 1}, {0, 0}, {10, 20}, 0, {10, 20}, {100, 100}},
      {"origin beside it", {100, 100}, {1, 1}, {0, 0}, {10, 20}, 0, {0, 0}, {90, 80}},
      {"quarter turn points x down", {5, 7}, {1, 1}, {0, 0}, {0, 0}, halfPi, {1, 0}, {5, 8}},
      {"skew x shears y by x", {0, 0}, {1, 1}, {0.5f, 0}, {0, 0}, 0, {2, 0}, {2, 1}},
      {"skew y shears x by y", {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, 0, {0, 2}, {1, 2}},
      {"scale about the centre", {50, 50}, {2, 3}, {0, 0}, {10, 10}, 0, {11, 12}, {52, 56}},
      {"turn about the centre", {50, 50}, {1, 1}, {0, 0}, {10, 10}, halfPi, {12, 10}, {50, 52}},
  };
  for (const Case& c : cases) {
    GxActor2DAttribute actor;
    actor.setPosition(c.position);
    actor.setScale(c.scale);
    actor.setSkew(c.skew);
    actor.setRotateCenter(c.centre);
    actor.setRotation(c.rotation);
    // The setters only mark the matrix as stale; it is built when first asked for, which the check
    // after the mapping confirms.
    EXPECT_TRUE(actor.isMatrixDirty());
    const TavVector2D got = mapped(actor, c.point);
    EXPECT_FALSE(actor.isMatrixDirty());
    // A small tolerance is needed because the cosine of a quarter turn held in a float is not
    // exactly zero.
    EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.name;
    EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.name;
  }
}

TEST(Actor2DAttribute, TheParentsWorldMatrixComesFirst) {
  // Declared from the top of the chain down, so the child is destroyed first and no actor is left
  // pointing at a parent that is gone.
  GxActor2DAttribute grand, parent, child;
  parent.setPosition(TavVector2D(100, 0));
  parent.setScale(TavVector2D(2, 2));
  child.setPosition(TavVector2D(5, 0));
  child.setParent(&parent);
  TavVector2D origin = mapped(child, TavVector2D(0, 0));
  // The parent scales the child's offset before adding its own position: 5 * 2 + 100 = 110.
  EXPECT_FLOAT_EQ(origin.x, 110.0f);
  EXPECT_FLOAT_EQ(origin.y, 0.0f);
  // The chain is read at every call: a change of a grandparent shows at once.
  parent.setParent(&grand);
  grand.setPosition(TavVector2D(0, 40));
  origin = mapped(child, TavVector2D(0, 0));
  EXPECT_FLOAT_EQ(origin.y, 40.0f);
  TavMatrix2D local;
  child.getLocalMatrix(local);
  // The local matrix holds only the child's own offset, whatever its parents do.
  EXPECT_EQ(local, TavMatrix2D(1, 0, 0, 1, 5, 0));
}

TEST(Actor2DAttribute, ColourChangesCallTheHookOnlyWhenTheyChangeSomething) {
  CountingActor actor;
  actor.setColor(TavColour(255, 255, 255, 255));
  actor.setAlpha(255);
  EXPECT_EQ(actor.changes, 0);
  actor.setColor(TavColour(255, 255, 254, 255));
  actor.setAlpha(10);
  actor.setAlpha(10);
  // One call for the blue value and one for the first alpha of 10; the repeated alpha changes
  // nothing and makes no call.
  EXPECT_EQ(actor.changes, 2);
  EXPECT_EQ(actor.getColor().a, 10);
  EXPECT_EQ(actor.getColor().b, 254);

  actor.setColorBlend(2);
  // 3 is outside the accepted values and is ignored, so the earlier 2 stays.
  actor.setColorBlend(3);
  EXPECT_EQ(actor.getColorBlend(), 2);
  actor.setBlendMode(200);
  // The mode has to be kept as an unsigned byte; a signed one would give back -56.
  EXPECT_EQ(actor.getBlendMode(), 200);
  // This base actor has no area of its own, so even its origin is not a hit.
  EXPECT_FALSE(actor.hitTest(TavVector2D(0, 0), 0.0f, 0.0f));
}

TEST(Actor2DAttribute, ResetDropsTheAnimationAndRestoresTheDefaultsButNotTheCentre) {
  GxActor2DAttribute actor;
  actor.setPosition(TavVector2D(3, 4));
  actor.setScale(TavVector2D(2, 2));
  actor.setSkew(TavVector2D(1, 0));
  actor.setRotation(1.0f);
  actor.setRotateCenter(TavVector2D(9, 9));
  actor.setColor(TavColour(1, 2, 3, 4));
  actor.setBlendMode(3);
  actor.setFrozen(true);
  actor.setName(TavWString("kept"));
  GxAnim2DAttribute anim;
  twoKeys(anim, KeyFrameData(), KeyFrameData());
  actor.setAnim(&anim);
  ASSERT_NE(actor.getAnim(), nullptr);
  // Because the actor keeps a copy, the caller's animation can be changed or destroyed without
  // touching the actor's.
  EXPECT_NE(actor.getAnim(), &anim);  // a private copy
  EXPECT_EQ(actor.getAnim()->getKeyFrameCount(), 2u);
  actor.reset();
  EXPECT_EQ(actor.getAnim(), nullptr);
  EXPECT_EQ(actor.getPosition(), TavVector2D(0, 0));
  EXPECT_EQ(actor.getScale(), TavVector2D(1, 1));
  EXPECT_EQ(actor.getSkew(), TavVector2D(0, 0));
  EXPECT_EQ(actor.getRotation(), 0.0f);
  EXPECT_EQ(actor.getColor().r, 255);
  EXPECT_EQ(actor.getColor().a, 255);
  // From here on come the values that reset leaves alone: the rotation centre, blend mode, frozen
  // flag and name. An actor that is reused keeps them unless they are set again.
  EXPECT_EQ(actor.getRotateCenter(), TavVector2D(9, 9));
  EXPECT_EQ(actor.getBlendMode(), 3);
  EXPECT_TRUE(actor.isFrozen());
  EXPECT_EQ(actor.getName(), TavWString("kept"));

  actor.setAnim(&anim);
  actor.setAnim(nullptr);
  EXPECT_EQ(actor.getAnim(), nullptr);
  // With no animation present, giving it a name creates one to carry that name.
  EXPECT_TRUE(actor.setAnimName(TavWString("named")));
  ASSERT_NE(actor.getAnim(), nullptr);
  EXPECT_EQ(actor.getAnim()->getName(), TavWString("named"));
}

TEST(Actor2DAttribute, UpdateAppliesTheAnimationThroughItsColourMask) {
  KeyFrameData from, to;
  from.translate = TavVector2D(0, 0);
  to.translate = TavVector2D(300, 60);
  from.color = TavColour(0, 0, 0, 0);
  to.color = TavColour(0, 0, 0, 200);
  from.colorMask = to.colorMask = TavColour(0, 0, 0, 255);  // alpha only
  GxAnim2DAttribute anim;
  twoKeys(anim, from, to);
  GxActor2DAttribute actor;
  actor.setColor(TavColour(10, 20, 30, 255));
  actor.setAnim(&anim);
  // Half a second at 30 frames a second is frame 15, midway between the keys: 300 / 2 = 150, 60 /
  // 2 = 30 and alpha 200 / 2 = 100. The mask lets only alpha through, so red, green and blue keep
  // the actor's own values.
  actor.update(0.5f);  // frame 15 of 30
  EXPECT_NEAR(actor.getPosition().x, 150.0f, 0.01f);
  EXPECT_NEAR(actor.getPosition().y, 30.0f, 0.01f);
  EXPECT_EQ(actor.getColor().r, 10);
  EXPECT_EQ(actor.getColor().g, 20);
  EXPECT_EQ(actor.getColor().b, 30);
  EXPECT_EQ(actor.getColor().a, 100);
  EXPECT_FALSE(actor.isMatrixDirty());  // update rebuilt it

  // Frozen: the animation stands still, but a pending matrix change is still applied.
  actor.setFrozen(true);
  // Moving the centre makes the matrix stale, which gives the frozen update something to rebuild.
  actor.setRotateCenter(TavVector2D(1, 1));
  actor.update(0.25f);
  EXPECT_NEAR(actor.getPosition().x, 150.0f, 0.01f);
  EXPECT_FALSE(actor.isMatrixDirty());

  // Paused: nothing applied.
  actor.setFrozen(false);
  actor.getAnim()->setPaused(true);
  actor.update(0.25f);
  EXPECT_NEAR(actor.getPosition().x, 150.0f, 0.01f);
  actor.getAnim()->setPaused(false);
  actor.update(0.25f);
  // 0.5 + 0.25 seconds is frame 22.5, and 300 * 22.5 / 30 = 225. The frozen and the paused quarter
  // seconds did not count; either of them would have brought the position to 300 already.
  EXPECT_NEAR(actor.getPosition().x, 225.0f, 0.01f);
}

TEST(Actor2DAttribute, ADrawingActorDoesNotStepItsOwnAnimation) {
  KeyFrameData from, to;
  to.translate = TavVector2D(300, 0);
  GxAnim2DAttribute anim;
  twoKeys(anim, from, to);
  GxActor2D drawing;
  drawing.setAnim(&anim);
  // The same half second that moves the attribute actor to the middle of its animation leaves this
  // one on frame 0 and in place, so its animation has to be advanced by other means than its own
  // update.
  drawing.update(0.5f);
  EXPECT_EQ(drawing.getPosition(), TavVector2D(0, 0));
  EXPECT_EQ(drawing.getAnim()->getFrame(), 0.0f);
}

TEST(Actor, TheVisibleAndAnimateFlags) {
  // A new actor starts visible and with the animate flag off. Both flags are then flipped together
  // to show that each keeps its own value.
  GxActor actor;
  EXPECT_TRUE(actor.isVisible());
  EXPECT_FALSE(actor.getAnimateFlag());
  actor.setVisible(false);
  actor.setAnimateFlag(true);
  EXPECT_FALSE(actor.isVisible());
  EXPECT_TRUE(actor.getAnimateFlag());
}
}  // namespace
