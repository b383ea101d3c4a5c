#pragma once

// The pane module's start-up: maps the "arc" extension to GxUIResource and makes GxUIResource,
// GxActorUI and GxActorUIText known to the class factory, so that pane layers find their layout
// archives and controller XML creates panes by class name. Safe to call again; the shut-down
// takes the factories back out and frees the engine string table.
void initPanesModule();
void shutdownPanesModule();
