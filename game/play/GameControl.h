#pragma once
// game/play: the play scene's set-up — creates the car chosen in the garage at one of the scene's start points.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/io/Prefab.h"

namespace sk {

class GameControl : public Component {
    SK_COMPONENT(GameControl)
public:
    std::vector<std::shared_ptr<Prefab>> Car;       // one template per car, in the garage's order
    std::vector<Ref<Object>> vehicleStartPosition;  // start points: world position and rotation; at least one
    bool ranPos = true;                             // start at a random start point (false: always the first)
    static int selectedVehicle;                     // index of the car created in the current play scene
    Ref<Object> playerObject;                       // the car created at scene creation

    static void describe(Builder<GameControl>& t);
    // At scene creation, so that components looking the car up before their first frame find it.
    void onCreate() override;

private:
    std::string selectedVehicleDataName = "SelectedVehicle";
};

}  // namespace sk
