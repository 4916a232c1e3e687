#pragma once
// game: registers every component type of the game with the type registry, by the names scene data uses.
namespace sk {

void registerGameTypes();

}  // namespace sk
