/*
 * Raises the click event, provided the button is interactable right then.
 */
#include "Engine/UI/Button.h"

namespace Engine {

void Button::Press() {
  if (IsInteractable()) onClick.Raise();
}

}  // namespace Engine
