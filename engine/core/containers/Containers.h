#pragma once
// The engine's containers in one include.
#include "engine/core/containers/Array.h"
#include "engine/core/containers/CircularArray.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/containers/SmartPointer.h"
