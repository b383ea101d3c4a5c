#pragma once

// Applies the stored options of the profile store, when it exists: "musicvol" and "sfxvol" to
// the audio manager's music and effect volumes (while the audio module runs), and the gamma
// option g to the display as 2 g - 1 (0.5 leaves the display's saved ramp unchanged).
void applyProfileOptions();
