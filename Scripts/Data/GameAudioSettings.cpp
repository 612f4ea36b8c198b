/*
 * Picks sounds out of the game's slots and describes those slots to a field visitor. The two
 * lookups turn a struck collider or a battlefield side into a sound, and either may return null,
 * which callers must accept as silence.
 */
#include "Scripts/Data/GameAudioSettings.h"

#include "Engine/Physics/Collider.h"
#include "Scripts/Data/SharedRecordList.h"

namespace Harrowmark {

const SoundEvent* GameAudioSettings::GetSurfaceImpact(const Engine::Collider* struckCollider) const {
  if (!struckCollider) return defaultSurfaceImpact.get();
  const std::string& tag = struckCollider->Tag();
  for (const auto& entry : surfaceImpacts) {
    // An entry without a sound or tag is passed over and does not silence its surface: a later
    // entry with the same tag can still match, and failing that the default plays.
    if (!entry || !entry->sound || entry->surfaceTag.empty()) continue;
    if (entry->surfaceTag == tag) return entry->sound.get();
  }
  return defaultSurfaceImpact.get();
}

const SoundEvent* GameAudioSettings::GetWarning(BattlefieldSide side) const {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // newly added side.
  switch (side) {
    case BattlefieldSide::Road: return roadWarning.get();
    case BattlefieldSide::Sea: return seaWarning.get();
    case BattlefieldSide::Air: return airWarning.get();
    case BattlefieldSide::Lowland: return lowlandWarning.get();
  }
  // Reached only by a number outside the four named sides.
  return nullptr;
}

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
