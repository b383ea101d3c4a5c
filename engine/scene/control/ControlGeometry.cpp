/*
 * Defines each kind's name once, so getTypeName and comparisons with kTypeName share one text.
 */
#include "engine/scene/control/ControlGeometry.h"

const char* const ControlPoint::kTypeName = "Point";
const char* const ControlPath::kTypeName = "Path";

TavWString ControlPoint::getTypeName() const { return TavWString(kTypeName); }

TavWString ControlPath::getTypeName() const { return TavWString(kTypeName); }
