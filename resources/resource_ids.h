// Resource identifiers, shared by the resource script and the code.
#pragma once

#define IDR_MAREVO_IMAGE 102
#define IDS_MAREVO_NAME 1
