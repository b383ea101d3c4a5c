#pragma once
#include "engine/files/DataResource.h"

// A ".brsar" sound archive: loaded and held as raw bytes like any data resource; nothing in
// the audio subsystem reads it. The sounds the mixers play (".wav", ".ogg") are plain data
// resources.
class AudioResource : public DataResource {
public:
  TAV_CLASS_NAME(AudioResource)
};
