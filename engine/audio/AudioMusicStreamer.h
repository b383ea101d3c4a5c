#pragma once

// The music mixer's scope. Its stream decoders are declared inside it:
//   AudioMusicStreamer::MemorySource  the bytes of one sound (MemorySource.h)
//   AudioMusicStreamer::StreamReader  the decoder base, with wAV and oGG (StreamReader.h)
class AudioMusicStreamer {
public:
  class MemorySource;
  class StreamReader;
};
