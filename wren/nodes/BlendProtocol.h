#pragma once

// The blend-function interface is declared once, with the texture interface that
// extends it; this header names it for nodes that draw without a texture.
#include "wren/nodes/SpriteProtocols.h"
