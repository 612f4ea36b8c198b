#include "Engine/Platform/PointerTouch.h"

#include "Engine/Math/MathUtil.h"
#include "Engine/Platform/TouchInput.h"

namespace Engine {

void PointerTouch::SetGeometry(Vec2 windowSize, Vec2 screenPixels) {
  if (windowSize.x >= 1.0f && windowSize.y >= 1.0f) window = windowSize;
  if (screenPixels.x >= 1.0f && screenPixels.y >= 1.0f) screen = screenPixels;
}

Vec2 PointerTouch::ToScreen(Vec2 cursor) const {
  // Pixel centres run from 0.5 to size - 0.5; a dragged cursor may leave the window, a
  // finger cannot leave the screen.
  float x = cursor.x * screen.x / window.x;
  float y = screen.y - cursor.y * screen.y / window.y;
  return {Clamp(x, 0.0f, screen.x - 1.0f), Clamp(y, 0.0f, screen.y - 1.0f)};
}

void PointerTouch::MouseButton(bool down, Vec2 cursor) {
  if (down == mouseHeld) return;
  mouseHeld = down;
  if (down)
    touches.QueueDown(MouseFinger, ToScreen(cursor));
  else {
    touches.QueueMove(MouseFinger, ToScreen(cursor));
    touches.QueueUp(MouseFinger);
  }
}

void PointerTouch::MouseMove(Vec2 cursor) {
  if (mouseHeld) touches.QueueMove(MouseFinger, ToScreen(cursor));
}

void PointerTouch::FireKey(bool down) {
  if (down == keyHeld) return;
  keyHeld = down;
  if (down)
    touches.QueueDown(KeyFinger, {screen.x * KeyFingerX, screen.y * KeyFingerY});
  else
    touches.QueueUp(KeyFinger);
}

void PointerTouch::ReleaseAll() {
  mouseHeld = false;
  keyHeld = false;
}

}  // namespace Engine
