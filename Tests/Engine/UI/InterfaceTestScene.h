#pragma once
#include <string>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/TextLabel.h"
#include "Support/TestWorld.h"

namespace TestSupport {

// A world with a canvas of the 1920 x 1080 reference on a screen of the given size, and quick
// ways to put elements on it.
struct InterfaceScene {
  explicit InterfaceScene(int width = 1920, int height = 1080) {
    w.world.GetDevice().SetScreenSize(width, height);
    root = &w.GetScene().CreateObject("Canvas");
    canvas = root->AddComponent<Engine::Canvas>();
  }
  // A fixed-size element centred on an anchor point of its parent.
  Engine::SceneObject& Element(std::string name, Engine::SceneObject* parent, Engine::Vec2 anchor, Engine::Vec2 position,
                               Engine::Vec2 size) {
    Engine::SceneObject& o = w.GetScene().CreateObject(std::move(name), parent ? parent : root);
    auto* layout = o.AddComponent<Engine::LayoutRect>();
    layout->anchorMin = layout->anchorMax = anchor;
    layout->anchoredPosition = position;
    layout->sizeDelta = size;
    return o;
  }
  Engine::SceneObject& Stretched(std::string name, Engine::SceneObject* parent) {
    Engine::SceneObject& o = Element(std::move(name), parent, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    o.GetComponent<Engine::LayoutRect>()->anchorMax = {1.0f, 1.0f};
    return o;
  }
  // A button with an image and a label child that takes touches too.
  Engine::Button* MakeButton(std::string name, Engine::SceneObject* parent, Engine::Vec2 position, Engine::Vec2 size) {
    Engine::SceneObject& o = Element(std::move(name), parent, {0.5f, 0.5f}, position, size);
    o.AddComponent<Engine::Image>();
    auto* button = o.AddComponent<Engine::Button>();
    Stretched("Label", &o).AddComponent<Engine::TextLabel>();
    return button;
  }

  TestWorld w;
  Engine::SceneObject* root = nullptr;
  Engine::Canvas* canvas = nullptr;
};

}  // namespace TestSupport
