#pragma once

// Start-up and shut-down of the resource layer, called by the application shell in its fixed
// order (initResourceModule, then initPlatformModule after the kernel module).

// Registers DataResource with its nine plain data extensions (creating the ResourceManager) and
// StringResource with "str"; installs the StateManager's resource-level hook.
void initResourceModule();
// Deletes the ResourceManager, which unloads and deletes every resource.
void shutdownResourceModule();

// Registers XmlResource with "xml" and "exml" and JSONResource with "json" and "jsn", creates
// the XML root tags' storage, computes the archive key and installs this module's shut-down as
// the kernel's platform shut-down step.
void initPlatformModule();
// Unmounts the archives (nothing to do: mounts last until the process ends), frees the primary
// root tag's storage, deletes the FileManager, forgets the stylus and keyboard managers and
// unregisters XmlResource and StringResource.
void shutdownPlatformModule();
