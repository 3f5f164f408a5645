#pragma once

namespace platform::user32 {

// No cursor set (a fresh desktop).
void resetCursor();

}  // namespace platform::user32
