#pragma once

#include "Kestrel/src/common/Matrix3F.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/grid/XPoint.h"

// The isometric transforms between the battle grid and the scene plane. The
// matrices work in map units (half a unit per cell): they shift the map's middle
// to the origin, turn it 45 degrees and flatten it, so that one step along a cell
// axis moves 0.3 scene units sideways and 0.2125 up.
//
// The way back has no quarter-unit shift: sceneToCell(cellToScene(i, j)) is
// (i + 0.5, j + 0.5). Integer cells given to cellToScene thus stand for their
// centres, and truncating sceneToCell gives the cell under a scene point; callers
// rely on both.
const kestrel::Matrix3F& mapToSceneMatrix();
const kestrel::Matrix3F& sceneToMapMatrix();

kestrel::Vector2F cellToScene(float cellX, float cellY);
XPoint<float> sceneToCell(float sceneX, float sceneY);
