#pragma once
#include <gtest/gtest.h>

#include "engine/core/math/Vector3D.h"

// Each component of a 3D vector within tolerance of the expected one; the failure names it.
#define EXPECT_VEC3_NEAR(expected, actual, tolerance) \
  do {                                                \
    const TavVector3D e_ = (expected), a_ = (actual); \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x";        \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y";        \
    EXPECT_NEAR(e_.z, a_.z, tolerance) << "z";        \
  } while (0)
