#pragma once
// The UI classes with the class factory, under the class ID of their names, so the loader can
// create layers and actors by the "class" written in UI XML. registerUIClasses runs in the
// graphics module's start-up (installed through setUIClassHooks), unregisterUIClasses first in
// its shut-down. Registered in order: "UILayer", "UILayerKeyboard", "UIActor", "UIActorText",
// "UIActorButton", "UIActorTimer", "UIActorEffect", "UIActorMovie", "UIActorTextField".
void registerUIClasses();
void unregisterUIClasses();
