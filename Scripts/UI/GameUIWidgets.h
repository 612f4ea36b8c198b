#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/TextLabel.h"

// Small steps every part of the interface takes on its widgets; an absent widget is skipped.
namespace Harrowmark::GameUIWidgets {

inline void SetPanelActive(const Engine::Ref<Engine::SceneObject>& panel, bool active) {
  if (panel) panel->SetActive(active);
}

inline void SetLabelActive(const Engine::Ref<Engine::TextLabel>& label, bool active) {
  if (label) label->Object().SetActive(active);
}

inline void SetUniformScale(Engine::TextLabel& label, float scale) { label.Object().SetLocalScale({scale, scale, scale}); }

}  // namespace Harrowmark::GameUIWidgets
