// Takes the embedded image apart: its palette to the displays, its
// pixels into the Texture.
#pragma once

void loadImageResource();
