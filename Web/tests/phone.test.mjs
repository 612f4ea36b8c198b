// The game on a phone as a player holds it: every screen's controls big enough for a thumb
// and its texts big enough to read, on the smallest and the largest common phones; the
// safe area followed when it moves; the "turn your phone" prompt when held upright.
// Sizes come from the game's own state: touch rectangles and line heights in canvas pixels,
// divided by the pixel ratio for CSS pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  Fingers, acceptTermsByTouch, activeInHierarchy, component, decodePng, describeRegion, frames, gameManager, gamePath, openBrowser, state, touchControl,
  ui, waitFor, waitUntilStarted,
} from './harness.mjs';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session.close(); });

const phones = [
  { name: 'a 667x375 phone at 2', width: 667, height: 375, deviceScaleFactor: 2 },
  { name: 'an 844x390 phone at 3', width: 844, height: 390, deviceScaleFactor: 3 },
  { name: 'a 932x430 phone at 3', width: 932, height: 430, deviceScaleFactor: 3 },
];

const MinimumTarget = 48;
const MinimumGap = 8;
const MinimumText = 12;
const MinimumReadout = 14;
const MinimumFooter = 10;
const readouts = ['Phase', 'Score', 'Health', 'Armor', 'Bullets'].map((n) => `Game Interface/Heads-Up Display/Safe Area/${n}`);
const footer = 'Game Interface/Main Menu/Development Label';

async function phonePage({ width, height, deviceScaleFactor }) {
  const context = await session.browser.newContext({ viewport: { width, height }, deviceScaleFactor, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(session.url);
  await waitUntilStarted(page);
  return { page, context };
}

const controlTypes = new Set(['Button', 'Toggle', 'Slider']);
const under = (path, root) => path === root || path.startsWith(root + '/');

// The controls of the screen at `screenPath` that a finger can press now, each with its
// touch rectangle in CSS pixels (the union of the touch rectangles of everything in it that
// takes touches), and every text label on the screen with its line height in CSS pixels.
async function measureScreen(page, screenPath, ratio) {
  const dump = await state(page);
  const objects = dump.objects.filter((o) => under(o.path, screenPath) && o.activeInHierarchy);
  const controls = [];
  for (const o of objects) {
    if (!o.components.some((c) => controlTypes.has(c.type))) continue;
    let rect = null;
    for (const inner of objects.filter((x) => under(x.path, o.path))) {
      for (const c of inner.components) {
        if (c.fields.touchWidth === undefined) continue;
        const r = { x: c.fields.touchX, y: c.fields.touchY, w: c.fields.touchWidth, h: c.fields.touchHeight };
        rect = rect ? union(rect, r) : r;
      }
    }
    const press = await page.evaluate((p) => window.harrowmark.pressPoint(p), o.path);
    controls.push({ path: o.path, press, rect: { x: rect.x / ratio, y: rect.y / ratio, w: rect.w / ratio, h: rect.h / ratio } });
  }
  const texts = [];
  for (const o of objects) {
    const label = o.components.find((c) => c.type === 'TextLabel');
    if (label) texts.push({ path: o.path, text: label.fields.text, css: label.fields.linePixels / ratio });
  }
  return { controls, texts };
}

function union(a, b) {
  const x = Math.min(a.x, b.x), y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

function gap(a, b) {
  const dx = Math.max(a.x - (b.x + b.w), b.x - (a.x + a.w));
  const dy = Math.max(a.y - (b.y + b.h), b.y - (a.y + a.h));
  return Math.max(dx, dy);
}

function checkScreen(name, screen, { cssWidth, cssHeight }) {
  assert.ok(screen.controls.length > 0, `${name}: no controls found`);
  for (const c of screen.controls) {
    // A disabled control still has to be big enough; one covered by another is a fault.
    assert.ok(c.press.reason === undefined || c.press.reason === 'it is disabled', `${name}: ${c.path} cannot be pressed: ${c.press.reason}`);
    assert.ok(c.rect.w >= MinimumTarget - 0.01 && c.rect.h >= MinimumTarget - 0.01,
      `${name}: ${c.path} takes touches over ${c.rect.w.toFixed(1)}x${c.rect.h.toFixed(1)} CSS px`);
    assert.ok(c.rect.x >= -0.01 && c.rect.y >= -0.01 && c.rect.x + c.rect.w <= cssWidth + 0.01 && c.rect.y + c.rect.h <= cssHeight + 0.01,
      `${name}: ${c.path} reaches off the screen: ${JSON.stringify(c.rect)}`);
  }
  for (let i = 0; i < screen.controls.length; ++i) {
    for (let j = i + 1; j < screen.controls.length; ++j) {
      const a = screen.controls[i], b = screen.controls[j];
      assert.ok(gap(a.rect, b.rect) >= MinimumGap - 0.01,
        `${name}: ${a.path} and ${b.path} are ${gap(a.rect, b.rect).toFixed(1)} CSS px apart`);
    }
  }
  for (const t of screen.texts) {
    const least = t.path === footer ? MinimumFooter : readouts.includes(t.path) ? MinimumReadout : MinimumText;
    assert.ok(t.css >= least - 0.01, `${name}: ${t.path} ("${t.text}") is ${t.css.toFixed(1)} CSS px tall, under ${least}`);
  }
  return screen;
}

for (const phone of phones) {
  test(`every screen on ${phone.name} has thumb-sized controls and readable texts`, async () => {
    const { page, context } = await phonePage(phone);
    const ratio = phone.deviceScaleFactor;
    const size = { cssWidth: phone.width, cssHeight: phone.height };
    const fingers = await Fingers.on(page);
    const screen = await page.evaluate(() => window.harrowmark.screen());
    assert.deepEqual(screen.size, [phone.width * ratio, phone.height * ratio], 'drawn at the device pixel ratio');
    assert.equal(screen.turnPrompt, false);
    // The scene at two pixels a CSS pixel at most, stretched over the canvas.
    const sceneRatio = Math.min(ratio, 2);
    assert.deepEqual(screen.sceneSize, [phone.width * sceneRatio, phone.height * sceneRatio]);
    const seen = [];
    const check = async (name, path) => seen.push(checkScreen(`${phone.name}, ${name}`, await measureScreen(page, path, ratio), size));

    await waitFor(() => activeInHierarchy(page, ui.acceptTerms), { what: 'the welcome screen' });
    await check('welcome', 'Game Interface/Welcome');
    await acceptTermsByTouch(page, fingers);
    await check('main menu', 'Game Interface/Main Menu');
    await touchControl(page, fingers, ui.settingsFromMain);
    await waitFor(() => activeInHierarchy(page, ui.settings), { what: 'the settings panel' });
    await check('settings', 'Game Interface/Settings');
    await touchControl(page, fingers, ui.closeSettings);
    await touchControl(page, fingers, ui.newGame);
    await waitFor(async () => (await gameManager(page)).state === 'Playing', { what: 'a game' });
    await frames(page, 3);
    await check('heads-up display', 'Game Interface/Heads-Up Display');
    // Drawn through the stretched scene where the screen is denser than it: the battlefield
    // is there, sky over ground, with the readouts over it.
    const picture = decodePng(await page.screenshot());
    assert.deepEqual([picture.width, picture.height], [phone.width * ratio, phone.height * ratio]);
    const whole = describeRegion(picture, 0, 0, picture.width, picture.height);
    const at = (fx, fy) => [Math.round(picture.width * fx), Math.round(picture.height * fy)];
    // Clear of every readout and button on all three phones.
    const sky = describeRegion(picture, ...at(0.68, 0.08), ...at(0.8, 0.2));
    const ground = describeRegion(picture, ...at(0.38, 0.82), ...at(0.5, 0.92));
    assert.ok(whole.colours > 1000 && whole.spread > 15 && Math.abs(sky.mean - ground.mean) > 10, JSON.stringify({ whole, sky, ground }));
    await touchControl(page, fingers, ui.pauseButton);
    await waitFor(() => activeInHierarchy(page, ui.pausePanel), { what: 'the pause panel' });
    await check('pause', 'Game Interface/Pause');
    await touchControl(page, fingers, 'Game Interface/Pause/Safe Area/Settings');
    await waitFor(() => activeInHierarchy(page, ui.settings), { what: 'the settings panel over the pause panel' });
    await check('settings in a game', 'Game Interface/Settings');

    // The game-over screen is not reached by playing here; its layout is the same data shown
    // or not, so its sizes are read with it shown.
    const dump = await state(page, ['Game Interface/Game Over/Safe Area/Restart', 'Game Interface/Game Over/Safe Area/Title']);
    const restart = component(dump, 'Game Interface/Game Over/Safe Area/Restart', 'Image');
    assert.ok(restart.touchHeight / ratio >= MinimumTarget && restart.touchWidth / ratio >= MinimumTarget, JSON.stringify(restart));
    assert.ok(component(dump, 'Game Interface/Game Over/Safe Area/Title', 'TextLabel').linePixels / ratio >= MinimumText);

    // What a small screen must have shown: the smallest touch height and text on it.
    const least = Math.min(...seen.flatMap((s) => s.controls.map((c) => c.rect.h)));
    const smallestText = Math.min(...seen.flatMap((s) => s.texts.map((t) => t.css)));
    assert.ok(least >= MinimumTarget - 0.01 && smallestText >= MinimumFooter - 0.01, `${least} ${smallestText}`);
    await context.close();
  });
}

test('a desktop-sized page keeps the interface as it was laid out', async () => {
  const context = await session.browser.newContext({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  await page.goto(session.url);
  await waitUntilStarted(page);
  const canvas = component(await state(page, ['Game Interface']), 'Game Interface', 'Canvas');
  assert.equal(canvas.scaleFactor, 1, 'one pixel a unit on the 1920x1080 reference');
  const dump = await state(page, [ui.continueAfterTerms]);
  const image = component(dump, ui.continueAfterTerms, 'Image');
  assert.deepEqual([image.touchWidth, image.touchHeight], [420, 96]);
  await context.close();
});

test('the safe area is read again when it moves without the size changing', async () => {
  const phone = phones[1];
  const ratio = phone.deviceScaleFactor;
  const { page, context } = await phonePage(phone);
  const fitter = 'Game Interface/Main Menu/Safe Area';
  await acceptTermsByTouch(page, await Fingers.on(page));
  assert.deepEqual((await page.evaluate(() => window.harrowmark.screen())).safeArea, [0, 0, phone.width * ratio, phone.height * ratio]);

  // A notch on the left, then the phone turned by half a turn: the notch on the right. The
  // canvas keeps its size throughout; only the page's events say that something moved.
  const moveInsets = (left, right, how) => page.evaluate(({ left, right, how }) => {
    const probe = document.getElementById('safe-area-probe');
    probe.style.padding = `0px ${right}px 21px ${left}px`;
    if (how === 'orientation') window.dispatchEvent(new Event('orientationchange'));
    else window.visualViewport.dispatchEvent(new Event('resize'));
  }, { left, right, how });
  const safeArea = () => page.evaluate(() => window.harrowmark.screen().safeArea);

  await moveInsets(47, 0, 'orientation');
  let area = await waitFor(async () => { const a = await safeArea(); return a[0] > 0 && a; }, { what: 'the left inset' });
  assert.deepEqual(area, [47 * ratio, 21 * ratio, (phone.width - 47) * ratio, (phone.height - 21) * ratio]);
  await frames(page, 2);
  let fitted = component(await state(page, [fitter]), fitter, 'SafeAreaFitter');
  assert.equal(fitted.safeAreaX, 47 * ratio, 'the interface follows');

  await moveInsets(0, 47, 'viewport');
  area = await waitFor(async () => { const a = await safeArea(); return a[0] === 0 && a[2] < phone.width * ratio && a; }, { what: 'the right inset' });
  assert.deepEqual(area, [0, 21 * ratio, (phone.width - 47) * ratio, (phone.height - 21) * ratio]);
  await frames(page, 2);
  fitted = component(await state(page, [fitter]), fitter, 'SafeAreaFitter');
  assert.equal(fitted.safeAreaX, 0);
  assert.equal(fitted.safeAreaWidth, (phone.width - 47) * ratio);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(size, [phone.width * ratio, phone.height * ratio], 'the size never changed');
  await context.close();
});

const promptShown = (page) => page.evaluate(() => {
  const prompt = document.getElementById('turn');
  const box = prompt.getBoundingClientRect();
  return !prompt.classList.contains('hidden') && getComputedStyle(prompt).display !== 'none' &&
    box.width >= innerWidth && box.height >= innerHeight;
});

test('held upright in a game: the turn prompt covers the screen and pauses; turned back, the pause panel waits', async () => {
  const phone = phones[1];
  const { page, context } = await phonePage(phone);
  const fingers = await Fingers.on(page);
  await acceptTermsByTouch(page, fingers);
  await touchControl(page, fingers, ui.newGame);
  await waitFor(async () => (await gameManager(page)).state === 'Playing', { what: 'a game' });
  assert.equal(await promptShown(page), false);

  await page.setViewportSize({ width: phone.height, height: phone.width });
  await waitFor(() => promptShown(page), { what: 'the turn prompt' });
  const dump = await state(page, [gamePath]);
  assert.equal(component(dump, gamePath, 'GameManager').state, 'Paused');
  assert.equal(dump.timeScale, 0);
  assert.equal((await page.evaluate(() => window.harrowmark.screen())).turnPrompt, true);
  // The prompt's own texts are readable.
  const sizes = await page.evaluate(() => [...document.querySelectorAll('#turn h1, #turn p')].map((e) => parseFloat(getComputedStyle(e).fontSize)));
  assert.ok(sizes.length === 2 && sizes.every((s) => s >= 14), JSON.stringify(sizes));
  assert.match(await page.textContent('#turn'), /Turn your phone/);

  await page.setViewportSize({ width: phone.width, height: phone.height });
  await waitFor(async () => !(await promptShown(page)), { what: 'the prompt gone' });
  await frames(page, 5);
  assert.equal((await gameManager(page)).state, 'Paused', 'turning back does not resume by itself');
  assert.equal(await activeInHierarchy(page, ui.pausePanel), true);
  await touchControl(page, fingers, ui.resume);
  await waitFor(async () => (await gameManager(page)).state === 'Playing', { what: 'the game resumed' });
  await context.close();
});

test('held upright in the main menu: the prompt, then the same menu', async () => {
  const phone = phones[0];
  const { page, context } = await phonePage({ ...phone, width: phone.height, height: phone.width });
  await waitFor(() => promptShown(page), { what: 'the turn prompt from the start' });
  await page.setViewportSize({ width: phone.width, height: phone.height });
  await waitFor(async () => !(await promptShown(page)), { what: 'the prompt gone' });
  assert.equal((await gameManager(page)).state, 'MainMenu');
  await context.close();
});
