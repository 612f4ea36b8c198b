#pragma once

namespace Engine {

class HeightField;

// A component that shows a terrain surface on its object: the renderer draws the field it
// reports, placed by the object's pose, without knowing what else the component is (the
// terrain collider is one). An empty field draws nothing.
class HeightFieldSource {
 public:
  virtual const HeightField& TerrainData() const = 0;

 protected:
  ~HeightFieldSource() = default;
};

}  // namespace Engine
