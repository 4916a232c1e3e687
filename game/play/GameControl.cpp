#include "game/play/GameControl.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Prefs.h"

namespace sk {

int GameControl::selectedVehicle = 0;

void GameControl::describe(Builder<GameControl>& t) {
    t.field("Car", &GameControl::Car).field("vehicleStartPosition", &GameControl::vehicleStartPosition);
    t.field("ranPos", &GameControl::ranPos).staticField("selectedVehicle", &GameControl::selectedVehicle);
    t.field("playerObject", &GameControl::playerObject);
}

void GameControl::onCreate() {
    // The draw happens whether or not the start point is random, so the generator's sequence does not depend on it.
    int r = Random::global().range(0, static_cast<int>(vehicleStartPosition.size()));
    int i = Prefs::current().getInt(selectedVehicleDataName, 0);
    if (i < 0 || i >= static_cast<int>(Car.size()) || !Car[static_cast<std::size_t>(i)]) {
        // A stored index with no car behind it (a car removed from the list, a hand-edited store) would leave the
        // scene without a player: drive the first car instead.
        Log::error("{} holds {}, but this scene has {} cars; driving car 0", selectedVehicleDataName, i, Car.size());
        i = 0;
    }
    selectedVehicle = i;
    Object& start = *vehicleStartPosition.at(ranPos ? static_cast<std::size_t>(r) : 0);
    if (Car.empty() || !Car[0]) throw MissingReferenceError("GameControl has no car templates");
    playerObject = instantiate(*Car[static_cast<std::size_t>(i)], start.transform().position(), start.transform().rotation());
}

}  // namespace sk
