#pragma once

// The workarounds one OpenGL driver needs, chosen from the renderer's name (GL_RENDERER) once a
// context exists: GraphicsManager::initGraphics reads them, and reads them again for the new
// context when the window is made anew (forgetGLState). Each workaround draws the same pixels as
// the plain fixed-function path; it changes only what the driver does to draw them. With none
// set, the drawing takes the plain path. (The texel offset of GraphicsManager::applyGLQuirks is
// a separate, older table: NVIDIA's and ATI's drivers of the engine's first years.)
//
// Only Mesa's software renderer, llvmpipe, needs any: it draws on threads of its own, and it
// makes a current colour given outside a begin-end block a constant of its fragment stage,
// uploaded again after every draw that ends on other texture coordinates than the last, keeping
// a 33 kB copy of its drawing state for each upload until the frame is drawn.
struct GLDriverQuirks {
  // glFinish at the end of each render-target pass. Without it llvmpipe keeps one pass in
  // flight for each target of a frame, growing its pool of passes, and an idle pass holds the
  // textures it last drew (deleted targets and unloaded pictures among them) until it is taken
  // again: those stay resident for the rest of the run.
  bool finishEachTargetPass = false;
  // The colour carried by the vertices rather than set as the current colour: a textured quad's
  // inside its begin-end block, a texture font's glyphs' through lighting with no lights. The
  // plain current colour cost llvmpipe one state upload per quad and per character of a laid-out
  // text (24 MB a frame on a page of the story book).
  bool colourOnVertices = false;

  bool operator==(const GLDriverQuirks& other) const {
    return finishEachTargetPass == other.finishEachTargetPass && colourOnVertices == other.colourOnVertices;
  }
  bool operator!=(const GLDriverQuirks& other) const { return !(*this == other); }

  // The workarounds the renderer of this name needs (null: a renderer not known, none).
  static GLDriverQuirks forRenderer(const char* renderer);
};
