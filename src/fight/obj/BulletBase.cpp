/*
 * Supplies the motionless update and the flag raised at the effect's end.
 */
#include "src/fight/obj/BulletBase.h"

void BulletBase::update(float) {}

void BulletBase::onEffectFinished(kestrel::Effect*) { finished = 1; }
