// The game in the browser as a player meets it: every step through real touches on the
// canvas, the result read from the game's own state.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  Fingers, acceptTermsByTouch, activeInHierarchy, component, decodePng, describeRegion, frames, gameManager, gamePath, newGamePage, openBrowser, preferencesKey,
  setPageHidden, startGameByTouch, state, touchControl, ui, waitFor, waitUntilStarted,
} from './harness.mjs';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session.close(); });

test('touches accept the terms, which are stored, and start a game', async () => {
  const { page, context } = await newGamePage(session);
  const fingers = await Fingers.on(page);
  await startGameByTouch(page, fingers);
  const manager = await gameManager(page);
  assert.equal(manager.state, 'Playing');
  assert.equal(manager.Preferences.TermsAccepted, true);
  const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), preferencesKey));
  assert.equal(stored.ints.TermsAccepted_v1, 1, 'accepting the terms flushes the store');
  assert.equal(await activeInHierarchy(page, ui.pauseButton), true, 'the heads-up display is up');
  await context.close();
});

test('a setting changed in the settings panel survives a reload', async () => {
  const context = await session.browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true });
  const { page } = await newGamePage(session, { context });
  const fingers = await Fingers.on(page);
  await acceptTermsByTouch(page, fingers);
  await touchControl(page, fingers, ui.settingsFromMain);
  await waitFor(() => activeInHierarchy(page, ui.settings), { what: 'the settings panel' });
  assert.equal((await gameManager(page)).Preferences.Vibration, true);
  await touchControl(page, fingers, ui.vibrationToggle);
  await touchControl(page, fingers, ui.closeSettings);
  assert.equal((await gameManager(page)).Preferences.Vibration, false);

  await page.reload();
  await waitUntilStarted(page);
  assert.equal((await gameManager(page)).Preferences.Vibration, false, 'read back after the reload');
  const toggle = component(await state(page, [ui.vibrationToggle]), ui.vibrationToggle, 'Toggle');
  assert.equal(toggle.isOn, false);
  await context.close();
});

test('hiding the page pauses the game; showing it again leaves the resume to the player', async () => {
  const { page, context } = await newGamePage(session);
  const fingers = await Fingers.on(page);
  await startGameByTouch(page, fingers);
  await frames(page, 10);

  await setPageHidden(page, true);
  let dump = await state(page, [gamePath]);
  assert.equal(component(dump, gamePath, 'GameManager').state, 'Paused');
  assert.equal(dump.timeScale, 0);
  const pausedAt = dump.gameTime;

  await setPageHidden(page, false);
  await frames(page, 10);
  dump = await state(page, [gamePath]);
  assert.equal(component(dump, gamePath, 'GameManager').state, 'Paused', 'coming back does not resume by itself');
  assert.equal(dump.gameTime, pausedAt, 'no game time passed while paused');
  assert.equal(await activeInHierarchy(page, ui.pausePanel), true);

  await touchControl(page, fingers, ui.resume);
  await waitFor(async () => (await gameManager(page)).state === 'Playing', { what: 'the game resumed' });

  // A lost window focus pauses as well.
  await page.evaluate(() => {
    document.hasFocus = () => false;
    window.dispatchEvent(new Event('blur'));
  });
  assert.equal((await gameManager(page)).state, 'Paused');
  await context.close();
});

test('the exit button saves and shows the close-this-tab screen, with a way back', async () => {
  const context = await session.browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true });
  const { page } = await newGamePage(session, { context });
  const fingers = await Fingers.on(page);
  await acceptTermsByTouch(page, fingers);
  await page.evaluate((key) => localStorage.removeItem(key), preferencesKey);
  await touchControl(page, fingers, ui.exit, { settle: false });

  await page.waitForSelector('#quit:not(.hidden)');
  assert.match(await page.textContent('#quit'), /You can close this tab\./);
  const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), preferencesKey));
  assert.equal(stored.ints.TermsAccepted_v1, 1, 'exiting flushed the preferences');
  const frozenAt = (await state(page, ['-'])).frame;
  await page.waitForTimeout(200);
  assert.equal((await state(page, ['-'])).frame, frozenAt, 'the game stands still behind the screen');

  await page.tap('#back-to-menu');
  await page.waitForSelector('#quit.hidden', { state: 'attached' });
  await frames(page, 3);
  assert.equal((await gameManager(page)).state, 'MainMenu');
  assert.equal(await activeInHierarchy(page, ui.mainMenu), true);
  await context.close();
});

test('two fingers at once: one drags to aim while the other holds the trigger', async () => {
  const { page, context } = await newGamePage(session, { width: 844, height: 390, deviceScaleFactor: 2 });
  const fingers = await Fingers.on(page);
  await startGameByTouch(page, fingers);
  const base = 'PlayerBase';
  const before = await state(page, [base]);
  const shotsBefore = component(before, base, 'WeaponController').ShotsFired;
  const yawBefore = component(before, base, 'TurretAimController').yawAngle;

  // The trigger on the left half, the aim on the right half, both down together.
  await fingers.press({ 1: { x: 211, y: 200 }, 2: { x: 633, y: 200 } });
  await frames(page, 2);
  await fingers.move({ 2: { x: 683, y: 200 } });
  await frames(page, 20);
  const during = await state(page, [base]);
  const aim = component(during, base, 'TurretAimController');
  const weapon = component(during, base, 'WeaponController');
  assert.notEqual(component(during, base, 'TapFireInput').trackedFingerIndex, -1, 'the left finger holds the trigger');
  assert.notEqual(component(during, base, 'DragAimInput').trackedTouchId, -1, 'the right finger aims');
  // 50 CSS pixels are 100 canvas pixels; across the short side (780) that is 120 degrees.
  assert.ok(Math.abs(aim.yawAngle - yawBefore - (100 / 780) * 120) < 0.05, `yaw ${aim.yawAngle}`);
  assert.ok(weapon.ShotsFired > shotsBefore, 'the weapon fired while aiming');

  await fingers.lift(1, 2);
  await frames(page, 3);
  const after = await state(page, [base]);
  assert.equal(component(after, base, 'TapFireInput').trackedFingerIndex, -1, 'lifting releases the trigger');
  const shotsAfter = component(after, base, 'WeaponController').ShotsFired;
  await frames(page, 10);
  assert.equal(component(await state(page, [base]), base, 'WeaponController').ShotsFired, shotsAfter, 'no more shots');
  await context.close();
});

test('aiming and firing by touch brings the practice target down', async () => {
  const { page, context } = await newGamePage(session, { width: 844, height: 390, deviceScaleFactor: 2 });
  const fingers = await Fingers.on(page);
  await startGameByTouch(page, fingers);
  const target = await waitFor(async () => (await gameManager(page)).activePracticeTarget, { what: 'the practice target' });
  assert.equal((await state(page, [target])).objects[0].found, undefined, 'the target stands');

  // The aim finger wanders off and comes back to the target, which stands straight ahead,
  // while the other finger holds the trigger.
  await fingers.press({ 1: { x: 211, y: 200 }, 2: { x: 633, y: 200 } });
  await frames(page, 2);
  for (const x of [653, 673, 653, 633]) {
    await fingers.move({ 2: { x, y: 200 } });
    await frames(page, 2);
  }
  const manager = await waitFor(async () => {
    const m = await gameManager(page);
    return m.activePracticeTarget === null && m;
  }, { timeout: 20000, what: 'the practice target down' });
  await fingers.lift(1, 2);
  assert.equal(manager.state, 'Playing');
  assert.equal((await state(page, [target])).objects[0].found, false, 'the target is gone from the scene');
  const weapon = component(await state(page, ['PlayerBase']), 'PlayerBase', 'WeaponController');
  assert.ok(weapon.ShotsHit > 0, 'a shot of the player hit it');
  await context.close();
});

test('a screenshot of the battle shows the battlefield and the heads-up display', async () => {
  const { page, context } = await newGamePage(session, { width: 844, height: 390, deviceScaleFactor: 2 });
  const fingers = await Fingers.on(page);
  await startGameByTouch(page, fingers);
  await fingers.press({ 1: { x: 211, y: 200 } });
  await frames(page, 20);
  const picture = decodePng(await page.screenshot());
  await fingers.lift(1);
  assert.deepEqual([picture.width, picture.height], [1688, 780]);
  const whole = describeRegion(picture, 0, 0, picture.width, picture.height);
  assert.ok(whole.colours > 1000 && whole.spread > 15, `a picture, not a flat fill: ${JSON.stringify(whole)}`);
  const sky = describeRegion(picture, 700, 60, 1000, 160);
  const ground = describeRegion(picture, 700, 600, 1000, 700);
  assert.ok(Math.abs(sky.mean - ground.mean) > 10, `sky ${sky.mean} and ground ${ground.mean} differ`);
  // The phase, wave and score texts sit in the top-left corner over the sky.
  const texts = describeRegion(picture, 20, 20, 260, 120);
  assert.ok(texts.spread > sky.spread + 10, `texts drawn over the sky: ${JSON.stringify({ texts, sky })}`);
  await context.close();
});
