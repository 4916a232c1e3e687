#pragma once
// engine/render: textures the game paints itself at start — small tiling surface textures for the world's
// materials and the sky's clouds and far hills. Materials name them as "proc:<name>" (see Material.h).
//
// Surfaces (256 x 256, tiling, mipmapped; grey detail that the material's colour tints, but for the kerb):
//   asphalt, lane_paint, kerb (red and white diagonal bands), dirt, grass, concrete, metal, rock
// Sky: clouds (256 x 256, tiling; red = cover), hills (512 x 1, wrapping round the horizon; red = the near ridge's
// height, green = the far ridge's, as fractions of 0.25 rad above the horizon).
// The same name always gives the same pixels.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace sk {

class ProceduralTextures {
public:
    // A fresh texture, or nullptr for a name not in the list above.
    static std::shared_ptr<Texture> make(const std::string& name);
    static const std::vector<std::string>& names();
    // The asset loader's side: "proc:<name>" is made here, other names are not ours (nullptr).
    static bool isProcedural(const std::string& assetName);
    static std::shared_ptr<Texture> loadAsset(const std::string& assetName);
};

}  // namespace sk
