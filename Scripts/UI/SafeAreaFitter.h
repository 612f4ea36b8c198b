#pragma once
#include "Engine/Math/Rect.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {
class LayoutRect;
}

namespace Harrowmark {

// Keeps the layout rectangle of its own object over exactly the device's safe area (the part
// of the screen no notch or rounded corner covers). Its parent's rectangle must be the whole
// screen. It fits on creation and again on the first frame after the safe area or the
// screen's size changes; an unchanged screen costs one comparison a frame.
class SafeAreaFitter : public Engine::Component {
 public:
  ENGINE_COMPONENT(SafeAreaFitter)

  struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
  };

  Engine::Rect LastSafeArea() const { return lastSafeArea; }
  ScreenSize LastScreenSize() const { return lastScreenSize; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void ApplySafeArea();

  Engine::Ref<Engine::LayoutRect> panel;
  Engine::Rect lastSafeArea;
  ScreenSize lastScreenSize;
};

}  // namespace Harrowmark
