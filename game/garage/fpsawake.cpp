/*
 * Sets two platform-wide options once, when the component is created.
 */
#include "game/garage/fpsawake.h"

#include "engine/services/Platform.h"

namespace sk {

void fpsawake::onCreate() {
    Platform::setTargetFrameRate(60);
    Platform::setKeepScreenAwake(true);
}

}  // namespace sk
