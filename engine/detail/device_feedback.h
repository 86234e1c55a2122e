#pragma once
// The platform's side of keeping the screen awake and of a buzz (engine/device.h): the browser's wake lock
// and vibration in engine/web, nothing on the desktop.

namespace engine::detail {

void platformKeepScreenAwake(bool awake);
void platformVibrate(int ms);

} // namespace engine::detail
