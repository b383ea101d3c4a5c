#pragma once
// The engine's containers in one include.
#include "engine/core/Array.h"
#include "engine/core/CircularArray.h"
#include "engine/core/List.h"
#include "engine/core/Map.h"
#include "engine/core/SmartPointer.h"
