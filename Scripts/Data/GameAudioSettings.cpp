#include "Scripts/Data/GameAudioSettings.h"

#include "Scripts/Data/SharedRecordList.h"

namespace Harrowmark {

void GameAudioSettings::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "shotFired", shotFired);
  Field(v, "magazineEmpty", magazineEmpty);
  Field(v, "reloadStarted", reloadStarted);
  Field(v, "reloadCompleted", reloadCompleted);

  Field(v, "defaultSurfaceImpact", defaultSurfaceImpact);
  SharedRecordList(v, "surfaceImpacts", surfaceImpacts);

  Field(v, "enemyHit", enemyHit);
  Field(v, "enemyDefeated", enemyDefeated);
  Field(v, "vehicleExplosion", vehicleExplosion);
  Field(v, "aircraftCrashLoop", aircraftCrashLoop);
  Field(v, "aircraftCrashImpact", aircraftCrashImpact);

  Field(v, "areaBlast", areaBlast);
  Field(v, "baseHit", baseHit);
  Field(v, "armorBroken", armorBroken);

  Field(v, "waveStarted", waveStarted);
  Field(v, "waveCleared", waveCleared);
  Field(v, "gameOver", gameOver);

  Field(v, "roadWarning", roadWarning);
  Field(v, "seaWarning", seaWarning);
  Field(v, "airWarning", airWarning);
  Field(v, "lowlandWarning", lowlandWarning);

  Field(v, "buttonPressed", buttonPressed);
  Field(v, "menuOpened", menuOpened);
  Field(v, "menuClosed", menuClosed);

  Field(v, "valleyAmbience", valleyAmbience);
}

}  // namespace Harrowmark
