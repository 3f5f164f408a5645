#pragma once

// Prints the effect's static tables and buffers with their sizes and total.
void reportStaticData();
