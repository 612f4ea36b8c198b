/*
 * Turns the state of the mouse button and the fire key into touches of two separate pointers,
 * converting cursor positions to screen pixels on the way. The held flags drop repeated presses
 * and releases, so only a change of state reaches the fingers.
 */
#include "Engine/Platform/PointerTouch.h"

#include "Engine/Math/MathUtil.h"

namespace Engine {

void PointerTouch::SetGeometry(Vec2 windowSize, Vec2 screenPixels) {
  // A zero size is ignored and the last good one kept, so ToScreen never divides by zero.
  if (windowSize.x >= 1.0f && windowSize.y >= 1.0f) window = windowSize;
  if (screenPixels.x >= 1.0f && screenPixels.y >= 1.0f) screen = screenPixels;
}

Vec2 PointerTouch::ToScreen(Vec2 cursor) const {
  // Pixel centres run from 0.5 to size - 0.5; a dragged cursor may leave the window, a
  // finger cannot leave the screen.
  float x = cursor.x * screen.x / window.x;
  // With an 800x600 window and a 1600x1200 screen, cursor (200, 150) becomes x = 400 and y = 1200
  // - 300 = 900.
  float y = screen.y - cursor.y * screen.y / window.y;
  return {Clamp(x, 0.0f, screen.x - 1.0f), Clamp(y, 0.0f, screen.y - 1.0f)};
}

void PointerTouch::MouseButton(bool down, Vec2 cursor) {
  // After ReleaseAll the flag is already false, so the late release of a button is ignored here.
  if (down == mouseHeld) return;
  mouseHeld = down;
  if (down)
    fingers.Down(MouseFinger, ToScreen(cursor));
  else
    fingers.Up(MouseFinger, ToScreen(cursor));
}

void PointerTouch::MouseMove(Vec2 cursor) {
  if (mouseHeld) fingers.Move(MouseFinger, ToScreen(cursor));
}

void PointerTouch::FireKey(bool down) {
  if (down == keyHeld) return;
  keyHeld = down;
  if (down)
    fingers.Down(KeyFinger, {screen.x * KeyFingerX, screen.y * KeyFingerY});
  else
    fingers.Up(KeyFinger);
}

void PointerTouch::ReleaseAll() {
  mouseHeld = false;
  keyHeld = false;
  fingers.Forget();
}

}  // namespace Engine
