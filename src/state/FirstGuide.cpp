#include "src/state/FirstGuide.h"

FirstGuide* FirstGuide::instance() {
    static FirstGuide guide;
    return &guide;
}
