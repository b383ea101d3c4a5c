#pragma once

// The engine's common module, as far as the resource layer goes: it fixes the two XML root tags
// ("TAV", then "ZRT") under which every XML lookup searches, and loads the "Common" package at
// the current resource level (0 when the root state is first built). The root state's creation
// calls it once per run, before the first root state is constructed.
//
// This is the first half of the module. The generic actor, camera and controller classes it
// also registers with the class factory belong to the scene subsystem, which installs their
// registration through setCommonModuleClassHooks; until then no class is registered here.
void initCommonModule();
// Unregisters the classes registered through the hooks; the root tags stay set and the Common
// package stays loaded.
void shutdownCommonModule();

// Installed by the scene subsystem: registers (and unregisters) the common module's classes.
// initCommonModule calls the registration first, as its first step.
using CommonModuleClassHook = void (*)();
void setCommonModuleClassHooks(CommonModuleClassHook registerClasses, CommonModuleClassHook unregisterClasses);
