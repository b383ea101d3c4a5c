#pragma once
#include <cstddef>
#include <cstdint>

// The application's compiled-in resources, under the names the engine asks for: the string
// table, the bitmaps "ICON" and "BACKDROP", and dialog 200.

// The string ids.
enum PlatformStringId : unsigned {
  kStringCaption = 0,  // the window's caption
};
// String id of the string table; null when the table has no such string.
const char* platformLoadString(unsigned id);

// Test seam: replaces the string table by a single-entry table (id 0 -> text; null text gives
// an empty table). Pass restore = true to go back to the compiled-in table.
void platformSetStringTableForTest(const char* string0, bool restore);

// Compiled-in bitmaps: size, then pixels as 0xAARRGGBB, rows top to bottom.
bool platformBitmapSize(const char* name, int& width, int& height);
// Fills count pixels; false for an unknown name or when count is not width x height.
bool platformLoadBitmap(const char* name, uint32_t* pixels, size_t count);

// A dialog's texts; the system shows them through the message box.
struct PlatformDialog {
  const char* caption;
  const char* text;
  const char* siteLine;   // the line naming the product's web site
  const char* supportUrl; // the page the dialog's link opens
};
// The dialog ids.
enum PlatformDialogId : int {
  kDialogDriverIncompatible = 200,  // "Video Card Driver Incompatible"
};
// The dialog with that id; null for unknown ids.
const PlatformDialog* platformGetDialog(int id);
