// The program's version, shared by the version resource and the window title.
#pragma once

#define TLWK_VERSION_MAJOR 1
#define TLWK_VERSION_MINOR 4
#define TLWK_VERSION_REVISION 9
