/*
 * Checks that Device keeps the screen, sleep, vibration, version and quit state it is given, and
 * refuses unusable values with a warning. Each test builds its own Device, so no state passes
 * between them.
 */
#include "Engine/Platform/Device.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Log.h"

using Engine::Device;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Rect;

TEST(Device, SafeAreaFollowsScreenUntilSet) {
  Device device;
  EXPECT_EQ(device.SafeArea(), (Rect{0, 0, static_cast<float>(device.ScreenWidth()), static_cast<float>(device.ScreenHeight())}));
  device.SetScreenSize(1920, 1080);
  EXPECT_EQ(device.SafeArea(), (Rect{0, 0, 1920, 1080}));

  const Rect notch{0, 0, 1920, 990};
  device.SetSafeArea(notch);
  // The resize comes after the explicit area to show that a set area is kept, not rescaled or
  // dropped.
  device.SetScreenSize(2400, 1080);
  EXPECT_EQ(device.SafeArea(), notch);

  device.ResetSafeArea();
  EXPECT_EQ(device.SafeArea(), (Rect{0, 0, 2400, 1080}));
  device.SetScreenSize(1080, 2400);
  EXPECT_EQ(device.SafeArea(), (Rect{0, 0, 1080, 2400}));
}

TEST(Device, UnusableValuesAreRefusedWithAWarning) {
  Device device;
  device.SetScreenSize(1080, 1920);
  device.SetSleepTimeout(30);
  // Capturing starts after the valid calls, so the three warnings belong to the three refused
  // ones.
  LogCapture log;
  device.SetScreenSize(0, 1920);
  device.SetScreenSize(1080, -1);
  device.SetSleepTimeout(-3);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  EXPECT_EQ(device.ScreenWidth(), 1080);
  EXPECT_EQ(device.ScreenHeight(), 1920);
  EXPECT_EQ(device.SleepTimeout(), 30);
}

TEST(Device, SleepTimeoutTakesSettingsAndSeconds) {
  Device device;
  EXPECT_EQ(device.SleepTimeout(), static_cast<int>(Engine::SleepTimeout::SystemSetting));
  device.SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
  EXPECT_EQ(device.SleepTimeout(), -1);
  device.SetSleepTimeout(0);
  EXPECT_EQ(device.SleepTimeout(), 0);
  // Negative settings stop at -2: this one reads back as the system setting, while -3 is refused
  // above. Setting 0 first shows that -2 really changed the value.
  device.SetSleepTimeout(-2);
  EXPECT_EQ(device.SleepTimeout(), static_cast<int>(Engine::SleepTimeout::SystemSetting));
}

TEST(Device, VibrationIsCountedAndReachesTheHook) {
  Device device;
  // No hook is set yet, so this call is only counted, which is why the count ends at 3 and the
  // hook at 2.
  device.Vibrate();
  int hooked = 0;
  device.vibrateHook = [&] { ++hooked; };
  device.Vibrate();
  device.Vibrate();
  EXPECT_EQ(device.VibrationCount(), 3);
  EXPECT_EQ(hooked, 2);
}

TEST(Device, VersionIsTheProgramsAndQuitIsOnlyARequest) {
  Device device;
  EXPECT_EQ(device.ApplicationVersion(), "0.0.0");
  device.SetApplicationVersion("1.2.3");
  EXPECT_EQ(device.ApplicationVersion(), "1.2.3");
  EXPECT_FALSE(device.QuitRequested());
  device.Quit();
  EXPECT_TRUE(device.QuitRequested());
}
