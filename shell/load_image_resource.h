// Takes the embedded picture apart: its palette to the displays, its
// pixels into the Texture.
#pragma once

void loadImageResource();
