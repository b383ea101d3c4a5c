#pragma once

// Start-up of the core runtime: registers the core classes with the class factory and creates
// the shared random generator. Called first by the application shell.
void initCoreModule();
// Unregisters what initCoreModule registered.
void shutdownCoreModule();
