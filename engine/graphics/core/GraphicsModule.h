#pragma once

// The graphics module's start-up and shut-down: its resource classes with the class factory,
// their file extensions with the ResourceManager, the UI framework's classes, and the
// GraphicsManager.
//
// registerGraphicsResourceTypes, once, after the ResourceManager exists, in this order:
//   GeomResource ("geom"); the image resources (the sixteen image extensions); sprite files
//   ("sprite", held as bytes until the sprite resource comes); GxAtlasResource ("atlas"); the
//   UI classes (through the hook below); then the GraphicsManager (created here) with the clear
//   colour (0, 0, 0, 0). It also lets the GraphicsManager find image textures by name.
// unregisterGraphicsResourceTypes: the UI classes first, then the sprite and image factories.
// The GeomResource and GxAtlasResource factories and every extension mapping stay until the
// registry and the ResourceManager go.
void registerGraphicsResourceTypes();
void unregisterGraphicsResourceTypes();

// The UI framework sits above graphics: it installs its class registration here at start-up,
// before registerGraphicsResourceTypes runs. Null hooks do nothing.
using UIClassesHook = void (*)();
void setUIClassHooks(UIClassesHook registerUIClasses, UIClassesHook unregisterUIClasses);

// After the OpenGL context was recreated: every image resource's texture into the new context,
// hit-mask images rebuilt from their cache files or sources (GxImageResource::restoreTexture).
void restoreImageTextures();

// Everything the graphics module keeps in OpenGL, into a new context (a switch between full
// screen and window makes one): the cached OpenGL state forgotten, the image textures restored
// (restoreImageTextures), the texture fonts made anew (their glyphs are drawn again as text
// needs them), and every render target given new storage (GxRenderedTexture::recreateAll; its
// layer draws into it again at the next frame), and the movies' pictures uploaded again
// (GxMovieTexture::reuploadAll, GxActor2DMovie::reuploadAll).
void restoreGraphicsAfterNewContext();
