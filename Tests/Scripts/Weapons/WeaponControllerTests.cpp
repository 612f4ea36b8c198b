/*
 * Drives a weapon through fixed time steps and checks its fire rate, spread, ammunition, reloads,
 * projectile pool and accuracy through its public state and events. A test usually edits the
 * scene's settings, calls Configure to hand them over, and then records events or pulls the
 * trigger. Shots come from TryFire, which acts at once, or from a held trigger, which acts as
 * Frames advances time. Where a test sets no value, the expected numbers rest on the defaults: 100
 * bullets loaded, 1000 in reserve, 0.125 s between shots and a 2.2 s reload. Changing a default
 * therefore shifts results here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Weapons/WeaponTestScene.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Support/VectorExpect.h"

using Harrowmark::WeaponController;

namespace {

constexpr float Frame60 = 1.0f / 60.0f;

// Nothing here calls Configure, so each test can still change the settings before the weapon takes
// them up.
struct WeaponControllerTest : ::testing::Test, WeaponTests::WeaponScene {
  // Every event of the weapon in the order raised.
  std::vector<std::string> events;
  // Only events raised after this call are listed, so where a test calls it decides what the list
  // can prove.
  void Record() {
    weapon->AmmunitionChanged.Subscribe([this] { events.push_back("ammunition"); });
    weapon->ShotFired.Subscribe([this] { events.push_back("shot"); });
    weapon->ReloadStarted.Subscribe([this] { events.push_back("reload started"); });
    weapon->ReloadCompleted.Subscribe([this] { events.push_back("reload completed"); });
    weapon->EmptyMagazineTriggered.Subscribe([this] { events.push_back("empty"); });
  }
  int Count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
  // Fire every frame: a fast weapon whose interval is shorter than any frame here, with shots
  // that expire soon enough never to exhaust the pool.
  void MakeFast() {
    // An interval of 0.001 s, and since a frame gives one shot at most, the number of frames
    // equals the number of shots.
    settings->shotsPerSecond = 1000.0f;
    // 0.1 s is also the floor a launch puts on its lifetime. At 60 fps that is about six frames,
    // so only a handful of projectiles are in flight together.
    settings->projectileLifetime = 0.1f;
  }
};

}  // namespace

// Frames 1, 9, 17, ...: 0.125 s stretched to 8 frames of 1/60 s, 7.5 shots a second.
TEST_F(WeaponControllerTest, CadenceIsStretchedToWholeFramesAndFirstShotIsImmediate) {
  Configure();
  std::vector<int> shotFrames;
  int frame = 0;
  // The handler captures the loop's own counter by reference, so it notes the frame in which the
  // shot was raised. Declaring a new counter in the loop would leave it reading 0.
  weapon->ShotFired.Subscribe([&] { shotFrames.push_back(frame); });
  weapon->SetTriggerHeld(true);
  for (frame = 1; frame <= 60; ++frame) Frames(1, Frame60);
  EXPECT_EQ(shotFrames, (std::vector<int>{1, 9, 17, 25, 33, 41, 49, 57}));
  EXPECT_EQ(weapon->ShotsFired(), 8);
  // The eight shots came out of a magazine of 100.
  EXPECT_EQ(weapon->BulletsInMagazine(), 92);
}

TEST_F(WeaponControllerTest, ALongFrameGivesOneShotWithoutCatchingUp) {
  Configure();
  weapon->SetTriggerHeld(true);
  Frames(1, Frame60);
  ASSERT_EQ(weapon->ShotsFired(), 1);
  // Half a second covers four intervals of 0.125 s, yet only one shot may come of it.
  Frames(1, 0.5f);
  EXPECT_EQ(weapon->ShotsFired(), 2);
  // The interval counts from the late shot, not from when it was due.
  Frames(1, 0.1f);
  EXPECT_EQ(weapon->ShotsFired(), 2);
  // 0.1 s was short of the 0.125 s interval; 0.13 s in all is past it.
  Frames(1, 0.03f);
  EXPECT_EQ(weapon->ShotsFired(), 3);
}

TEST_F(WeaponControllerTest, SpreadGrowsPerShotUpToItsCapAndRecoversToItsStart) {
  settings->startingSpreadDegrees = 0.5f;
  settings->spreadAddedPerShot = 1.0f;
  settings->maximumSpreadDegrees = 2.4f;
  settings->spreadRecoveryPerSecond = 2.0f;
  Configure();
  EXPECT_FLOAT_EQ(weapon->CurrentSpreadDegrees(), 0.5f);
  EXPECT_FLOAT_EQ(weapon->SpreadAmount(), 0.0f);

  ASSERT_TRUE(weapon->TryFire());
  EXPECT_FLOAT_EQ(weapon->CurrentSpreadDegrees(), 1.5f);
  // The amount is the share of the range in use: (1.5 - 0.5) / (2.4 - 0.5).
  EXPECT_NEAR(weapon->SpreadAmount(), 1.0f / 1.9f, 1e-6f);
  // 0.25 s recovers 0.5 degrees.
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(weapon->CurrentSpreadDegrees(), 1.0f);
  // Three quick shots, each after 0.25 degrees of recovery: 1.75, then capped at 2.4 twice.
  for (int i = 0; i < 3; ++i) {
    // This is also the default firing interval, so each TryFire is due again. The spread runs 1.0
    // to 0.75 to 1.75, then 1.5 to 2.5 and 2.15 to 3.15, the last two cut to 2.4.
    Frames(1, 0.125f);
    weapon->TryFire();
  }
  EXPECT_FLOAT_EQ(weapon->CurrentSpreadDegrees(), 2.4f);
  EXPECT_FLOAT_EQ(weapon->SpreadAmount(), 1.0f);
  // Recovery lands exactly on the start, never below it.
  Frames(4, 0.3f);
  EXPECT_FLOAT_EQ(weapon->CurrentSpreadDegrees(), 0.5f);

  // Equal bounds leave nothing to measure.
  settings->maximumSpreadDegrees = 0.5f;
  // The weapon reads the settings live, so the change counts without another Configure. A range of
  // zero must give 0 rather than a division by zero.
  EXPECT_EQ(weapon->SpreadAmount(), 0.0f);
}

TEST_F(WeaponControllerTest, AtTheDefaultCadenceEveryShotLeavesWithTheStartingSpread) {
  Configure();
  std::vector<float> spreadAfterShots;
  weapon->ShotFired.Subscribe([&] { spreadAfterShots.push_back(weapon->CurrentSpreadDegrees()); });
  weapon->SetTriggerHeld(true);
  Frames(120, Frame60);
  // One shot every 8 frames, on frames 1, 9, up to 113. The 0.16 degrees must be shed within those
  // 8 frames, about 0.133 s, which takes a recovery of at least 1.2 degrees a second.
  ASSERT_EQ(spreadAfterShots.size(), 15u);
  // Each shot found 0.45 and grew it by 0.16: the growth was gone before the next one.
  for (float spread : spreadAfterShots) EXPECT_FLOAT_EQ(spread, 0.45f + 0.16f);
}

TEST_F(WeaponControllerTest, FiringTheLastBulletReloadsAutomaticallyAndReleasesTheTrigger) {
  settings->magazineSize = 3;
  settings->startingReserveBullets = 10;
  MakeFast();
  Configure();
  Record();
  weapon->SetTriggerHeld(true);
  Frames(3, Frame60);
  EXPECT_EQ(weapon->BulletsInMagazine(), 0);
  EXPECT_TRUE(weapon->IsReloading());
  EXPECT_FALSE(weapon->TriggerHeld());
  // Each shot announces the ammunition before itself. The fourth "ammunition" belongs to the start
  // of the reload, which follows the last shot within the same frame.
  EXPECT_EQ(events, (std::vector<std::string>{"ammunition", "shot", "ammunition", "shot", "ammunition", "shot",
                                              "ammunition", "reload started"}));
  EXPECT_FALSE(weapon->TryFire());

  // 2.2 s of reload: half-way the progress is a half.
  Frames(66, Frame60);
  EXPECT_NEAR(weapon->ReloadProgress(), 0.5f, 1e-3f);
  // 133 frames in all, one more than the 132 that make 2.2 s, so that rounding in the summed steps
  // cannot leave the reload unfinished.
  Frames(67, Frame60);
  EXPECT_FALSE(weapon->IsReloading());
  EXPECT_EQ(weapon->ReloadProgress(), 0.0f);
  EXPECT_EQ(weapon->BulletsInMagazine(), 3);
  EXPECT_EQ(weapon->ReserveBullets(), 7);
  EXPECT_EQ(events.back(), "reload completed");

  // Silent until the trigger is held again.
  Frames(30, Frame60);
  // Starting the reload released the trigger, so a full magazine alone does not resume fire.
  EXPECT_EQ(weapon->ShotsFired(), 3);
  weapon->SetTriggerHeld(true);
  Frames(1, Frame60);
  EXPECT_EQ(weapon->ShotsFired(), 4);
}

TEST_F(WeaponControllerTest, AutomaticReloadFollowsThePreferenceUnlessTheSettingsForceIt) {
  settings->magazineSize = 1;
  MakeFast();
  Configure();
  Preferences().SetAutomaticReload(false);
  weapon->SetTriggerHeld(true);
  Frames(5, Frame60);
  EXPECT_EQ(weapon->BulletsInMagazine(), 0);
  EXPECT_FALSE(weapon->IsReloading());
  // Without an automatic reload the trigger stays held, which is what keeps the empty reactions
  // coming below.
  EXPECT_TRUE(weapon->TriggerHeld());

  // Read afresh each time: turning it on reloads at the next empty reaction.
  Preferences().SetAutomaticReload(true);
  Frames(20, Frame60);
  EXPECT_TRUE(weapon->IsReloading());

  // A second scene with its own weapon, settings and preferences, so nothing from the first half
  // carries over.
  WeaponScene forced;
  forced.settings->magazineSize = 1;
  forced.settings->reloadAutomaticallyWhenEmpty = true;
  forced.Configure();
  forced.Preferences().SetAutomaticReload(false);
  ASSERT_TRUE(forced.weapon->TryFire());
  // No frame has run since the shot: the reload starts inside TryFire itself, and the forced
  // setting outweighs the preference that was turned off.
  EXPECT_TRUE(forced.weapon->IsReloading());
}

TEST_F(WeaponControllerTest, AnEmptyWeaponWithoutReserveReactsAtOnceThenEveryCooldown) {
  settings->magazineSize = 1;
  settings->startingReserveBullets = 0;
  settings->emptyFeedbackCooldown = 0.25f;
  MakeFast();
  Configure();
  Record();
  weapon->SetTriggerHeld(true);
  // Steps of 0.125 s add up exactly in binary, so the cooldown comparisons below do not hinge on
  // rounding. This frame spends the only bullet; the first empty reaction comes in the next one.
  Frames(1, 0.125f);
  ASSERT_EQ(weapon->BulletsInMagazine(), 0);
  Frames(1, 0.125f);
  EXPECT_EQ(Count("empty"), 1);
  // Then every 0.25 s of held trigger: at 0.5 s and 0.75 s, not in the frames between.
  Frames(1, 0.125f);
  EXPECT_EQ(Count("empty"), 1);
  Frames(1, 0.125f);
  EXPECT_EQ(Count("empty"), 2);
  Frames(2, 0.125f);
  EXPECT_EQ(Count("empty"), 3);
  // With nothing in reserve the reaction is feedback only and cannot turn into a reload.
  EXPECT_EQ(Count("reload started"), 0);
  EXPECT_FALSE(weapon->IsReloading());
}

TEST_F(WeaponControllerTest, AReloadMovesOnlyWhatTheReserveHasAndRefusesWhenItCannot) {
  settings->startingReserveBullets = 25;
  MakeFast();
  Configure();
  Preferences().SetAutomaticReload(false);
  Record();
  // A full magazine, or a reload already running, refuses without an event.
  EXPECT_FALSE(weapon->CanReload());
  EXPECT_FALSE(weapon->TryReload());
  weapon->SetTriggerHeld(true);
  Frames(60, Frame60);
  weapon->SetTriggerHeld(false);
  ASSERT_EQ(weapon->BulletsInMagazine(), 40);
  events.clear();
  ASSERT_TRUE(weapon->TryReload());
  EXPECT_FALSE(weapon->TryReload());
  // The refused second call added nothing to the list.
  EXPECT_EQ(events, (std::vector<std::string>{"ammunition", "reload started"}));
  // Seven thirds of a second pass the 2.2 s reload; six would stop at 2.0 s.
  Frames(7, 1.0f / 3.0f);
  // The 60 missing bullets exceed the 25 in reserve, so all 25 move: 40 + 25.
  EXPECT_EQ(weapon->BulletsInMagazine(), 65);
  EXPECT_EQ(weapon->ReserveBullets(), 0);
  // No reserve left.
  weapon->TryFire();
  // The magazine still has room, so it is the empty reserve that refuses.
  EXPECT_FALSE(weapon->TryReload());
}

// 40 of 100 left and 1000 in reserve: the reload moves the 60 that fit, not a full magazine.
TEST_F(WeaponControllerTest, AReloadTopsUpAPartlyFullMagazineAndNoFurther) {
  MakeFast();
  Configure();
  Preferences().SetAutomaticReload(false);
  weapon->SetTriggerHeld(true);
  Frames(60, Frame60);
  weapon->SetTriggerHeld(false);
  ASSERT_EQ(weapon->BulletsInMagazine(), 40);
  ASSERT_EQ(weapon->ReserveBullets(), 1000);
  ASSERT_TRUE(weapon->TryReload());
  Frames(7, 1.0f / 3.0f);
  ASSERT_FALSE(weapon->IsReloading());
  EXPECT_EQ(weapon->BulletsInMagazine(), 100);
  EXPECT_EQ(weapon->ReserveBullets(), 940);
  EXPECT_FALSE(weapon->CanReload()) << "full again";
}

TEST_F(WeaponControllerTest, StoppingAbandonsARunningReloadWithoutMovingBullets) {
  settings->magazineSize = 10;
  MakeFast();
  Configure();
  weapon->SetTriggerHeld(true);
  Frames(4, Frame60);
  weapon->SetTriggerHeld(false);
  ASSERT_TRUE(weapon->TryReload());
  // Recording begins after the reload has started, so its own "ammunition" and "reload started"
  // are not in the list.
  Record();
  Frames(60, Frame60);
  weapon->StopFiringAndClearEffects();
  EXPECT_FALSE(weapon->IsReloading());
  EXPECT_EQ(weapon->BulletsInMagazine(), 6);
  EXPECT_EQ(weapon->ReserveBullets(), 1000);
  // With the second before the stop this makes 3 s, well past the 2.2 s at which the abandoned
  // reload would have completed.
  Frames(120, Frame60);
  EXPECT_EQ(Count("reload completed"), 0);
  EXPECT_EQ(events.front(), "ammunition");
}

TEST_F(WeaponControllerTest, ReserveGrowsOnlyByPositiveAmountsAndNeverReloadsByItself) {
  settings->magazineSize = 1;
  settings->startingReserveBullets = 0;
  Configure();
  ASSERT_TRUE(weapon->TryFire());
  Record();
  weapon->AddReserveBullets(0);
  weapon->AddReserveBullets(-5);
  EXPECT_TRUE(events.empty());
  weapon->AddReserveBullets(25);
  EXPECT_EQ(weapon->ReserveBullets(), 25);
  EXPECT_EQ(events, std::vector<std::string>{"ammunition"});
  // The magazine is empty and the reserve now has bullets, but the trigger is not held and no
  // frame has run. Adding bullets must not start a reload on its own.
  EXPECT_FALSE(weapon->IsReloading());
}

TEST_F(WeaponControllerTest, ResetRestoresANewGame) {
  // Differs from the default of 0.45, so the check after the reset shows that the spread returns
  // to the configured start.
  settings->startingSpreadDegrees = 0.2f;
  MakeFast();
  Configure();
  weapon->SetTriggerHeld(true);
  Frames(10, Frame60);
  ASSERT_EQ(weapon->ShotsFired(), 10);
  // Some projectiles must still be flying here, or the check that the reset clears them would
  // prove nothing.
  ASSERT_GT(weapon->ActiveProjectileCount(), 0u);
  Record();
  weapon->ResetWeapon();
  EXPECT_EQ(weapon->BulletsInMagazine(), 100);
  EXPECT_EQ(weapon->ReserveBullets(), 1000);
  EXPECT_EQ(weapon->ShotsFired(), 0);
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_FLOAT_EQ(weapon->CurrentSpreadDegrees(), 0.2f);
  EXPECT_EQ(weapon->ActiveProjectileCount(), 0u);
  // Projectiles cut short in flight go back to the pool, ready for the next game.
  EXPECT_EQ(weapon->IdleProjectileCount(), weapon->ProjectileCount());
  EXPECT_EQ(events, std::vector<std::string>{"ammunition"});
}

TEST_F(WeaponControllerTest, PropertiesWithAndWithoutSettings) {
  // Typed from the design: the values an unconfigured weapon reports.
  EXPECT_EQ(weapon->WeaponName(), "Weapon");
  EXPECT_EQ(weapon->MaximumSpreadDegrees(), 1.0f);
  EXPECT_EQ(weapon->SpreadAmount(), 0.0f);
  EXPECT_EQ(weapon->HitMarkerDuration(), 0.1f);
  EXPECT_EQ(weapon->DefeatedMarkerDuration(), 0.2f);
  // No shots yet: the ratio reports 0 instead of dividing by zero.
  EXPECT_EQ(weapon->AccuracyPercentage(), 0.0f);
  EXPECT_FALSE(weapon->CanReload());

  settings->displayName = "Twin Gun";
  settings->hitMarkerDuration = 0.3f;
  settings->defeatedMarkerDuration = 0.6f;
  Configure();
  EXPECT_EQ(weapon->WeaponName(), "Twin Gun");
  // The setting's default, unlike the 1.0 reported before Configure, shows that the value now
  // comes from the settings.
  EXPECT_EQ(weapon->MaximumSpreadDegrees(), 2.4f);
  EXPECT_EQ(weapon->HitMarkerDuration(), 0.3f);
  EXPECT_EQ(weapon->DefeatedMarkerDuration(), 0.6f);
}

TEST_F(WeaponControllerTest, WithoutSettingsOrTemplateTheWeaponReportsAndStaysInert) {
  weapon->Configure(nullptr, &projectileTemplate, nullptr, nullptr);
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error, std::string(WeaponController::MissingSetupMessage)), 1);
  EXPECT_EQ(w.log.Entries().back().context, "PlayerBase");
  EXPECT_FALSE(weapon->Enabled());
  weapon->SetTriggerHeld(true);
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_FALSE(weapon->TryFire());
  EXPECT_FALSE(weapon->TryReload());
  weapon->ResetWeapon();
  EXPECT_EQ(weapon->BulletsInMagazine(), 0);

  // A fresh scene has its own log, so the count of one error is not mixed with the error above.
  WeaponScene noTemplate;
  noTemplate.weapon->Configure(noTemplate.settings, nullptr, nullptr, nullptr);
  EXPECT_EQ(noTemplate.w.log.Count(Engine::LogLevel::Error, std::string(WeaponController::MissingSetupMessage)), 1);
  EXPECT_FALSE(noTemplate.weapon->IsConfigured());
}

TEST_F(WeaponControllerTest, ShotsKickTheTurretWithinTheHorizontalBound) {
  auto* aim = base->AddComponent<Harrowmark::TurretAimController>();
  // Taken on creation from the same object; the component was added after, so it is handed over.
  weapon->aimController = aim;
  settings->horizontalRecoilDegrees = 0.5f;
  Configure();
  ASSERT_TRUE(weapon->TryFire());
  // Read before any frame runs, so none of the kick has been recovered. The sideways kick is held
  // only to its bound, in either direction.
  EXPECT_FLOAT_EQ(aim->RecoilPitch(), -0.22f);
  EXPECT_LE(std::abs(aim->RecoilYaw()), 0.5f);
  EXPECT_FLOAT_EQ(aim->RecoilRecoveryPerSecond(), 6.0f);
}

TEST_F(WeaponControllerTest, PreparationStopsAtTheCap) {
  settings->preparedProjectiles = 96;
  settings->maximumProjectiles = 56;
  Configure();
  // The cap wins over the larger number to prepare.
  EXPECT_EQ(weapon->ProjectileCount(), 56u);
  Engine::SceneObject* pool = base->FindChild("Projectile Pool");
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->ChildCount(), 56u);
  EXPECT_EQ(pool->Child(0)->Name(), "Player Projectile");
  EXPECT_FALSE(pool->Child(55)->ActiveSelf());
  EXPECT_EQ(weapon->IdleProjectileCount(), 56u);
}

TEST_F(WeaponControllerTest, AFullPoolMakesTheShotWaitAndReturnedProjectilesAreReusedOldestFirst) {
  settings->preparedProjectiles = 3;
  settings->maximumProjectiles = 4;
  MakeFast();
  Configure();
  ASSERT_EQ(weapon->ProjectileCount(), 3u);
  // The shot just launched is the newest root of the scene.
  std::vector<Engine::SceneObject*> launched;
  // A launched projectile leaves the pool object and becomes a root of the scene, and it has done
  // so by the time ShotFired is raised.
  weapon->ShotFired.Subscribe([&] { launched.push_back(w.GetScene().Roots().back().get()); });
  weapon->SetTriggerHeld(true);
  Frames(4, Frame60);
  ASSERT_EQ(launched.size(), 4u);
  // Three were prepared; the fourth shot found none idle and grew the pool by one, up to its cap.
  EXPECT_EQ(weapon->ProjectileCount(), 4u);
  // All four in flight: the shot waits without using a bullet or the interval.
  Frames(1, Frame60);
  EXPECT_EQ(weapon->ShotsFired(), 4);
  EXPECT_EQ(weapon->BulletsInMagazine(), 96);
  EXPECT_EQ(weapon->ActiveProjectileCount(), 4u);

  Frames(10, Frame60);
  ASSERT_GE(launched.size(), 8u);
  EXPECT_EQ(weapon->ProjectileCount(), 4u);
  // Equal lifetimes bring projectiles back in launch order, so taking the longest idle one repeats
  // the first four in sequence.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(launched[i + 4], launched[i]) << i;
  // Holds however many frames were spent waiting, because a shot that waits takes no bullet.
  EXPECT_EQ(weapon->BulletsInMagazine(), 100 - weapon->ShotsFired());
}

TEST_F(WeaponControllerTest, ATemplateWithoutAProjectileLeavesTheWeaponWithoutShots) {
  Engine::SceneObject plain{"PlayerProjectile"};
  weapon->Configure(settings, &plain, nullptr, nullptr);
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error, "Projectile prefab needs a Projectile component."), 1);
  EXPECT_EQ(weapon->ProjectileCount(), 0u);
  EXPECT_FALSE(weapon->TryFire());
  // The settings were valid, so the magazine is filled all the same; the refused shot takes
  // nothing from it.
  EXPECT_EQ(weapon->BulletsInMagazine(), 100);
  EXPECT_EQ(weapon->ShotsFired(), 0);
}

// Three shots at a dummy ahead, two straight down into the ground, then three into the open
// sky: five impacts, three of them on a target.
TEST_F(WeaponControllerTest, AccuracyCountsImpactsOnDamageableTargets) {
  // Without spread or gravity each shot flies straight ahead, so the rotation of the base alone
  // decides what it meets.
  settings->startingSpreadDegrees = 0.0f;
  settings->spreadAddedPerShot = 0.0f;
  settings->projectileGravity = 0.0f;
  Engine::SceneObject& dummy = AddBox("Target Dummy", {0, 0, 20}, {2, 2, 2});
  dummy.AddComponent<Harrowmark::TargetDummy>()->maximumHealth = 100.0f;
  AddBox("Ground", {0, -5, 0}, {100, 1, 100});
  Configure();
  int impacts = 0;
  int groundImpacts = 0;
  weapon->ProjectileImpacted.Subscribe([&](const Harrowmark::WeaponHitInfo& hit) {
    ++impacts;
    if (!hit.HitDamageableTarget()) ++groundImpacts;
  });
  weapon->SetTriggerHeld(true);
  Frames(20, Frame60);
  ASSERT_EQ(weapon->ShotsFired(), 3);
  // The shot of frame 17 is still on its way to the dummy, about 0.22 s off. Turning the base does
  // not bend the path of a projectile already launched.
  base->SetRotation(Engine::Quat::Euler(90, 0, 0));
  Frames(16, Frame60);
  // Shots on frames 25 and 33 go down; those on 41, 49 and 57 go up after the next turn.
  ASSERT_EQ(weapon->ShotsFired(), 5);
  base->SetRotation(Engine::Quat::Euler(-90, 0, 0));
  Frames(24, Frame60);
  ASSERT_EQ(weapon->ShotsFired(), 8);
  weapon->SetTriggerHeld(false);
  // Half a second more lets any late impact arrive before the counts are read.
  Frames(30, Frame60);
  EXPECT_EQ(impacts, 5);
  EXPECT_EQ(groundImpacts, 2);
  EXPECT_EQ(weapon->ShotsHit(), 3);
  // Hits are measured against shots fired, 3 of 8, not against the 5 impacts, so shots into the
  // sky lower the accuracy too.
  EXPECT_FLOAT_EQ(weapon->AccuracyPercentage(), 37.5f);
}
