#pragma once
#include <string>
#include <vector>

#include "Engine/Math/Vec3.h"

// The battlefield around the base, as one height field. The base stands at the origin facing
// +Z on a flat plateau at height 0. Around it, in world metres:
//   road     along z = RoadCentreZ from x = RoadStartX out to the field's +X edge, flat at
//            height 0 for RoadHalfWidth either side, in a valley between hills (the base's
//            right);
//   sea      behind the base: the shore falls from height 0 at z = ShoreStartZ below the
//            water surface (SeaSurfaceHeight) at about z = -20 and to the seabed
//            (SeabedHeight) from z = SeabedStartZ on, across the whole width;
//   lowland  in front (+Z): open, gently rolling ground within 2.5 m of 0 and nowhere
//            steeper than 20 degrees, for x from -150 to 24 between z = 30 and 70 and for
//            x from -36 to 24 on to z = 116; hills beyond and to the right of it, and a ridge
//            past z = 170 as the horizon;
//   air      on the left (-X): low open ground below AirLaneCeiling from x = -60 outward
//            and z = -14 to AirLaneEndZ, so aircraft coming from -X at 7 to 12 metres above
//            the base have sky all round them;
//   hills    right of the road, between road and lowland, and on the left beyond the air
//            lane, 14 to 26 metres high.
namespace Harrowmark::Battlefield {

constexpr float CellSize = 4.0f;
constexpr int CellsX = 100;  // x from -200 to 200
constexpr int CellsZ = 100;  // z from -160 to 240
constexpr Engine::Vec3 Origin{-200.0f, 0.0f, -160.0f};

constexpr float PlateauRadius = 30.0f;  // flat at exactly 0 within this distance of the base
constexpr float RoadCentreZ = 10.0f;
constexpr float RoadHalfWidth = 6.0f;   // flat at exactly 0 across this half width
constexpr float RoadStartX = 14.0f;
constexpr float ShoreStartZ = -14.0f;
constexpr float SeaSurfaceHeight = -1.2f;
constexpr float SeabedStartZ = -44.0f;
constexpr float SeabedHeight = -8.0f;
constexpr float AirLaneCeiling = 3.0f;  // for x < -60 and z < AirLaneEndZ
constexpr float AirLaneEndZ = 60.0f;

// Terrain height (absolute y) at a world point, before rounding to the file's centimetres.
float HeightAt(float x, float z);
// Every grid corner, row by row (index z * (CellsX + 1) + x), rounded to centimetres.
std::vector<float> BuildHeights();
// The file that Engine::HeightField reads: sizes, origin and the heights.
std::string BuildFileText();

}  // namespace Harrowmark::Battlefield
