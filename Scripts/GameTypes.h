#pragma once

namespace Tarrowind {

// Registers every component and data-asset type of the game with the engine's reflection table.
void RegisterGameTypes();

}  // namespace Tarrowind
