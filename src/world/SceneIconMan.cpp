/*
 * Builds the one shared instance on the first call.
 */
#include "src/world/SceneIconMan.h"

SceneIconMan* SceneIconMan::instance() {
    static SceneIconMan icons;
    return &icons;
}
