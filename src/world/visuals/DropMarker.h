#pragma once

#include <cstdint>

#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/common/IBase.h"

namespace kestrel {
class ImageNode;
}

// The square picture (0.6 scene units a side, render layer 6) of a guild's icon (-1:
// the unknown guild's picture) that marks where the guild's units fall, hung under
// the scene root at `at`: the battle screen shows it at the defender's chosen point,
// the replay where his first guild unit fell. Null, and nothing added, without a
// scene or when the frame does not load: a marker without its picture would be a
// blank square on the battle.
kestrel::ref_ptr<kestrel::ImageNode> makeDropMarker(int32_t guildIcon, const kestrel::Vector2F& at);
// Takes it off the scene (when on one) and forgets it.
void removeDropMarker(kestrel::ref_ptr<kestrel::ImageNode>& marker);
