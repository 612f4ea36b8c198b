/*
 * Builds a two-object scene in code: a root with the canvas and an opaque backdrop, and a child
 * holding the text. The constructor does all the work.
 */
#include "Engine/Runtime/TurnNotice.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/TextLabel.h"

namespace Engine {

TurnNotice::TurnNotice(Device& device, std::string_view text) {
  SceneServices services;
  services.device = &device;
  services.registries = &registries;
  // Set before any object exists, so the components added below join a scene that already has its
  // device and registries.
  scene.SetServices(services);
  SceneObject& root = scene.CreateObject("Notice");
  auto* canvas = root.AddComponent<Canvas>();
  canvas->minimumPointsPerUnit = 0.5f;
  auto* backdrop = root.AddComponent<Image>();
  backdrop->color = {0.09f, 0.13f, 0.18f, 1.0f};
  SceneObject& label = scene.CreateObject("Text", &root);
  auto* layout = label.AddComponent<LayoutRect>();
  layout->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  // With anchors at the parent's opposite corners, the size is relative to the parent: 80 units
  // less each way.
  layout->sizeDelta = {-80.0f, -80.0f};
  auto* words = label.AddComponent<TextLabel>();
  words->SetText(text);
  words->fontSize = 48;
  words->color = {0.91f, 0.93f, 0.95f, 1.0f};
}

}  // namespace Engine
