#include "Engine/Runtime/World.h"
int main() { Engine::World world; world.Tick(1.0f / 60.0f); return 0; }
