/*
 * Stops a null attribute with an assert and false; UIActor handles the rest unchanged.
 */
#include "engine/ui/UIActorTimer.h"

#include "engine/core/object/Assert.h"

bool UIActorTimer::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActorTimer::setAttribute");
    return false;
  }
  return UIActor::setAttribute(attribute);
}
