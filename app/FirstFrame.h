#pragma once
// app: getting a freshly loaded scene's first frame ready off the window's thread.
namespace sk {

class Engine;

// Paints, decodes and bakes what the first frame of the active scene draws — the textures of the meshes its camera
// sees and of its sky, the UI's images and its fonts — so that frame only uploads them. Touches no GL; meant for
// the thread that loaded the scene while the window opens. Anything it misses is made on first use as usual.
void prepareFirstFrame(Engine& engine);

}  // namespace sk
