// What every benchmark expects to be ready: both sets of tables built and
// the embedded image bound as the texture.
#pragma once

void prepareEffect();
