// The page and the platform under it: start-up, the state read, touches and the mouse,
// storage, the page's life cycle and a lost WebGL context.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  Fingers, component, decodePng, describeRegion, frames, gameManager, gamePath, newGamePage, openBrowser, preferencesKey, repositoryRoot,
  setPageHidden, state, waitFor, waitUntilStarted,
} from './harness.mjs';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session.close(); });

test('the page loads, fills the screen at the device pixel ratio and reaches the main menu', async () => {
  const { page, context, messages } = await newGamePage(session, { width: 844, height: 390, deviceScaleFactor: 2 });
  await waitUntilStarted(page);
  const manager = await waitFor(async () => {
    const m = await gameManager(page);
    return m && m.state === 'MainMenu' && m;
  }, { what: 'the main menu' });
  assert.equal(manager.configured, true);
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
      loadingHidden: document.getElementById('loading').classList.contains('hidden') };
  });
  assert.deepEqual(layout, { width: 1688, height: 780, cssWidth: 844, cssHeight: 390, loadingHidden: true });
  const touches = await page.evaluate(() => window.harrowmark.touches());
  assert.deepEqual(touches.screen, [1688, 780], 'the engine sees the canvas size as its screen');
  assert.deepEqual(messages.filter((m) => m.startsWith('pageerror')), []);
  await context.close();
});

test('a very dense screen is drawn at its own pixel ratio, so texts are sharp', async () => {
  const { page, context } = await newGamePage(session, { width: 400, height: 300, deviceScaleFactor: 3.5 });
  await waitUntilStarted(page);
  await frames(page, 2);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(size, [1400, 1050]);
  const screen = await page.evaluate(() => window.harrowmark.screen());
  assert.deepEqual([screen.size, screen.pixelsPerPoint], [[1400, 1050], 3.5]);
  await context.close();
});

test('the state read is the headless dump: the same objects and components', async (t) => {
  const program = join(repositoryRoot, 'build', 'bin', 'harrowmark');
  if (!existsSync(program)) {
    t.skip('the desktop build (build/bin/harrowmark) is not there to compare with');
    return;
  }
  const folder = mkdtempSync(join(tmpdir(), 'harrowmark-web-'));
  writeFileSync(join(folder, 'script.txt'), 'frames 10\ndump\n');
  execFileSync(program, ['--headless', '--prefs', join(folder, 'prefs.json'), '--script', join(folder, 'script.txt'),
    '--dump', join(folder, 'dump.jsonl')], { stdio: 'pipe' });
  const headless = JSON.parse(readFileSync(join(folder, 'dump.jsonl'), 'utf8').trim().split('\n').pop());

  const { page, context } = await newGamePage(session);
  await waitUntilStarted(page);
  await frames(page, 10);
  const browser = await state(page);
  const shape = (dump) => dump.objects.map((o) => `${o.path}: ${o.components.map((c) => c.type).join(', ')}`).sort();
  assert.deepEqual(Object.keys(browser).sort(), Object.keys(headless).sort());
  assert.deepEqual(shape(browser), shape(headless));
  assert.equal(browser.scene, headless.scene);
  const pathOnly = await state(page, [gamePath, 'No Such Object']);
  assert.equal(pathOnly.objects.length, 2);
  assert.equal(pathOnly.objects[0].path, gamePath);
  assert.deepEqual(pathOnly.objects[1], { path: 'No Such Object', found: false });
  await context.close();
});

test('two fingers at once reach the touch input in canvas pixels from the bottom-left', async () => {
  const { page, context } = await newGamePage(session, { width: 800, height: 400, deviceScaleFactor: 2 });
  await waitUntilStarted(page);
  await page.evaluate(() => window.harrowmark.watchTouches(true));
  const fingers = await Fingers.on(page);
  const touches = () => page.evaluate(() => window.harrowmark.touches().touches);

  await fingers.press({ 7: { x: 100, y: 300 } });
  await fingers.press({ 8: { x: 700, y: 50 } });
  let seen = await waitFor(async () => {
    const t = await touches();
    return t.length === 2 && t;
  }, { what: 'two touches' });
  // CSS (100, 300) on a 2x canvas 800 pixels high: (200, 800 - 600); the first finger down is 0.
  assert.deepEqual(seen.map((t) => [t.fingerId, t.position]), [[0, [200, 200]], [1, [1400, 700]]]);

  await fingers.move({ 7: { x: 110, y: 290 }, 8: { x: 690, y: 60 } });
  seen = await waitFor(async () => {
    const t = await touches();
    return t.length === 2 && t[0].position[0] === 220 && t;
  }, { what: 'both fingers moved' });
  assert.deepEqual(seen.map((t) => t.position), [[220, 220], [1380, 680]]);

  await fingers.lift(7);
  seen = await waitFor(async () => {
    const t = await touches();
    return t.length === 1 && t;
  }, { what: 'one finger left' });
  assert.equal(seen[0].fingerId, 1, 'the second finger keeps its id when the first lifts');

  // A new finger takes the lowest free id again.
  await fingers.press({ 9: { x: 400, y: 200 } });
  seen = await waitFor(async () => {
    const t = await touches();
    return t.length === 2 && t;
  }, { what: 'a third finger' });
  assert.deepEqual(seen.map((t) => t.fingerId).sort(), [0, 1]);
  await fingers.lift(8, 9);
  await waitFor(async () => (await touches()).length === 0, { what: 'every finger lifted' });

  const page2 = await page.evaluate(() => ({ scrollX, scrollY, scale: visualViewport.scale, selection: String(getSelection()) }));
  assert.deepEqual(page2, { scrollX: 0, scrollY: 0, scale: 1, selection: '' }, 'the page neither scrolled, zoomed nor selected');
  await context.close();
});

test('the first touch asks for fullscreen and a landscape lock, once', async () => {
  const { page, context } = await newGamePage(session);
  await waitUntilStarted(page);
  await page.evaluate(() => {
    window.asked = [];
    const lock = screen.orientation.lock.bind(screen.orientation);
    screen.orientation.lock = (kind) => { window.asked.push(`lock ${kind}`); return lock(kind); };
    const request = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (options) { window.asked.push('fullscreen'); return request.call(this, options); };
  });
  const fingers = await Fingers.on(page);
  await fingers.tap(100, 100);
  await waitFor(() => page.evaluate(() => !!document.fullscreenElement), { what: 'fullscreen' });
  await waitFor(() => page.evaluate(() => window.asked.length === 2), { what: 'the landscape lock' });
  await page.evaluate(() => document.exitFullscreen());
  await fingers.tap(120, 100);
  await frames(page, 3);
  assert.deepEqual(await page.evaluate(() => window.asked), ['fullscreen', 'lock landscape'], 'asked once, not at every touch');
  await context.close();
});

test('the mouse is one finger', async () => {
  const { page, context } = await newGamePage(session, { width: 800, height: 400, deviceScaleFactor: 1 });
  await waitUntilStarted(page);
  await page.evaluate(() => window.harrowmark.watchTouches(true));
  const touches = () => page.evaluate(() => window.harrowmark.touches().touches);
  await page.mouse.move(600, 100);
  await page.mouse.down();
  let seen = await waitFor(async () => {
    const t = await touches();
    return t.length === 1 && t;
  }, { what: 'the mouse as a finger' });
  assert.deepEqual([seen[0].fingerId, seen[0].position], [0, [600, 300]]);
  await page.mouse.move(500, 150);
  seen = await waitFor(async () => {
    const t = await touches();
    return t.length === 1 && t[0].position[0] === 500 && t;
  }, { what: 'the mouse dragged' });
  assert.deepEqual(seen[0].position, [500, 250]);
  await page.mouse.up();
  await waitFor(async () => (await touches()).length === 0, { what: 'the button released' });
  await context.close();
});

test('stored preferences are read at start-up and survive a reload', async () => {
  const context = await session.browser.newContext({ viewport: { width: 800, height: 400 } });
  const { page } = await newGamePage(session, { context });
  await waitUntilStarted(page);
  let manager = await gameManager(page);
  assert.equal(manager.Preferences.Vibration, true);
  assert.equal(manager.Preferences.AimSensitivity, 1);
  await page.evaluate((key) => localStorage.setItem(key, JSON.stringify({ ints: { Vibration: 0 }, floats: { AimSensitivity: 1.5 } })), preferencesKey);
  await page.reload();
  await waitUntilStarted(page);
  manager = await gameManager(page);
  assert.equal(manager.Preferences.Vibration, false);
  assert.equal(manager.Preferences.AimSensitivity, 1.5);
  await context.close();
});

test('unusable stored preferences are kept aside and the game starts with defaults', async () => {
  const context = await session.browser.newContext({ viewport: { width: 800, height: 400 } });
  await context.addInitScript((key) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem(key, '{"ints": {"Vibration": ');
    }
  }, preferencesKey);
  const { page } = await newGamePage(session, { context });
  await waitUntilStarted(page);
  const dump = await state(page, [gamePath]);
  const manager = component(dump, gamePath, 'GameManager');
  assert.equal(manager.state, 'MainMenu');
  assert.equal(manager.Preferences.Vibration, true);
  assert.ok(dump.log.some((l) => l.level === 'warning' && l.message.includes('browser storage "harrowmark/preferences"')), JSON.stringify(dump.log));
  const kept = await page.evaluate((key) => localStorage.getItem(key + '.corrupt'), preferencesKey);
  assert.equal(kept, '{"ints": {"Vibration": ');
  await context.close();
});

test('a browser without usable storage gives one warning and the game still runs', async () => {
  const refuse = () => {
    Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  };
  const { page, context, messages } = await newGamePage(session, { initScript: refuse });
  await waitUntilStarted(page);
  const dump = await state(page, [gamePath]);
  assert.equal(component(dump, gamePath, 'GameManager').state, 'MainMenu');
  const warnings = dump.log.filter((l) => l.message.includes('Browser storage is not available'));
  assert.equal(warnings.length, 1, JSON.stringify(dump.log));
  assert.equal(warnings[0].level, 'warning');
  assert.match(warnings[0].message, /QuotaExceededError/);
  assert.deepEqual(messages.filter((m) => m.startsWith('pageerror')), []);
  await context.close();
});

test('without WebGL 2 the page says so plainly and does not start the game', async () => {
  const noWebGL2 = () => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
    };
  };
  const { page, context } = await newGamePage(session, { initScript: noWebGL2 });
  await page.waitForSelector('#message:not(.hidden)');
  const shown = await page.evaluate(() => ({
    title: document.getElementById('message-title').textContent,
    text: document.getElementById('message-text').textContent,
    loading: !document.getElementById('loading').classList.contains('hidden'),
    script: [...document.scripts].some((s) => s.src.endsWith('game.js')),
  }));
  assert.equal(shown.title, 'WebGL 2 is needed');
  assert.match(shown.text, /WebGL 2/);
  assert.deepEqual([shown.loading, shown.script], [false, false]);
  await context.close();
});

test('sound plays through OpenAL on Web Audio and stops while the page is hidden or unfocused', async () => {
  // Every Web Audio context the page ever makes is counted, closed ones too.
  const countContexts = () => {
    window.audioContextsMade = 0;
    const Original = window.AudioContext;
    window.AudioContext = window.webkitAudioContext = class extends Original {
      constructor(...args) { super(...args); window.audioContextsMade += 1; }
    };
  };
  const { page, context } = await newGamePage(session, { initScript: countContexts });
  await waitUntilStarted(page);
  await frames(page, 2);
  const sound = () => page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));
  const contexts = await sound();
  assert.equal(contexts.length, 1, 'the engine opened one OpenAL context');
  assert.equal(await page.evaluate(() => window.audioContextsMade), 1, 'and made no other on the way');

  await setPageHidden(page, true);
  await waitFor(async () => (await sound())[0] === 'suspended', { what: 'sound suspended while hidden' });
  await setPageHidden(page, false);
  await waitFor(async () => (await sound())[0] === 'running', { what: 'sound back when visible' });

  await page.evaluate(() => {
    document.hasFocus = () => false;
    window.dispatchEvent(new Event('blur'));
  });
  await waitFor(async () => (await sound())[0] === 'suspended', { what: 'sound suspended without focus' });
  await page.evaluate(() => {
    delete document.hasFocus;
    window.dispatchEvent(new Event('focus'));
  });
  await waitFor(async () => (await sound())[0] === 'running', { what: 'sound back with focus' });

  const dump = await state(page, [gamePath]);
  assert.equal(component(dump, gamePath, 'GameManager').state, 'MainMenu', 'losing focus in the main menu changes nothing');
  assert.equal(dump.timeScale, 1);
  await context.close();
});

test('in a battle, sounds end and give their voices back with the audio library\'s scheduling timer stopped', async () => {
  const context = await session.browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${session.url}?autoplay`);
  await waitUntilStarted(page);
  await waitFor(async () => (await gameManager(page))?.state === 'Playing', { timeout: 30000, what: 'the autoplayed battle' });
  const samples = [];
  for (let i = 0; i < 16; ++i) {
    samples.push(await page.evaluate(() => {
      const openal = Object.values(AL.contexts)[0];
      const now = openal.audioCtx.currentTime;
      const sources = Object.values(openal.sources);
      const playing = sources.filter((s) => s.state === 0x1012 /* AL_PLAYING */);
      // A clip is scheduled whole when it starts; one still marked playing well after its end
      // was never noticed to have ended, and its voice is lost to later sounds.
      const ends = (s) => s.audioQueue.reduce((end, a) => Math.max(end, a._startTime + a._duration), -Infinity);
      const overdue = playing.filter((s) => !s.looping && ends(s) < now - 0.5).length;
      return { timer: openal.interval || null, audio: openal.audioCtx.state, sources: sources.length, playing: playing.length, overdue };
    }));
    await page.waitForTimeout(500);
  }
  assert.ok(samples.every((s) => s.timer === null), 'no scheduling timer runs');
  assert.ok(samples.every((s) => s.audio === 'running'), 'sound plays');
  assert.ok(Math.max(...samples.map((s) => s.playing)) > 0, 'sounds were heard');
  assert.deepEqual(samples.map((s) => s.overdue), samples.map(() => 0), 'every ended sound was let go');
  assert.ok(samples[samples.length - 1].sources <= 64, `${samples[samples.length - 1].sources} voices: ended ones are reused`);
  await context.close();
});

test('a battle keeps the screen on; a refused wake lock is asked for again only when the page is shown again', async () => {
  const refusing = () => {
    window.wakeLocksAsked = 0;
    navigator.wakeLock.request = () => {
      window.wakeLocksAsked += 1;
      return Promise.reject(new DOMException('Battery saver is on', 'NotAllowedError'));
    };
  };
  const context = await session.browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true });
  await context.addInitScript(refusing);
  const page = await context.newPage();
  await page.goto(`${session.url}?autoplay`);
  await waitUntilStarted(page);
  await waitFor(async () => (await gameManager(page))?.state === 'Playing', { timeout: 30000, what: 'the autoplayed battle' });
  await waitFor(() => page.evaluate(() => window.wakeLocksAsked > 0), { what: 'the wake lock asked for' });
  await frames(page, 30);
  assert.equal(await page.evaluate(() => window.wakeLocksAsked), 1, 'asked once, not every frame');
  await setPageHidden(page, true);
  await setPageHidden(page, false);
  await frames(page, 30);
  assert.equal(await page.evaluate(() => window.wakeLocksAsked), 2, 'asked again once the page is back');
  await context.close();
});

test('a lost WebGL context comes back and the game goes on', async () => {
  const { page, context } = await newGamePage(session);
  await waitUntilStarted(page);
  await frames(page, 5);
  const before = decodePng(await page.screenshot());
  await page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  const lostAt = (await state(page, ['-'])).frame;
  await frames(page, 5);
  await page.evaluate(() => window.loseContext.restoreContext());
  const dump = await waitFor(async () => {
    const d = await state(page, [gamePath]);
    return d.log.some((l) => l.message === 'The WebGL context was restored') && d;
  }, { what: 'the context restored' });
  assert.ok(dump.frame > lostAt, 'frames went on while the context was lost');
  assert.equal(component(dump, gamePath, 'GameManager').state, 'MainMenu');
  await frames(page, 3);
  const isLost = await page.evaluate(() => document.getElementById('canvas').getContext('webgl2').isContextLost());
  assert.equal(isLost, false);
  // Drawn again with new buffers, textures and shaders: the same welcome screen, texts and all.
  const after = decodePng(await page.screenshot());
  const card = describeRegion(after, 650, 220, 1050, 560);
  const cardBefore = describeRegion(before, 650, 220, 1050, 560);
  assert.ok(cardBefore.colours > 20, JSON.stringify(cardBefore));
  assert.ok(card.colours > cardBefore.colours * 0.8 && Math.abs(card.mean - cardBefore.mean) < 5,
    `before ${JSON.stringify(cardBefore)}, after ${JSON.stringify(card)}`);
  await context.close();
});

test('the page can be installed: a manifest with its icons', async () => {
  const { page, context } = await newGamePage(session);
  const manifestUrl = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
  const response = await page.request.get(manifestUrl);
  assert.equal(response.headers()['content-type'], 'application/manifest+json');
  const manifest = await response.json();
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  const sizes = [];
  for (const icon of manifest.icons) {
    const image = await page.request.get(new URL(icon.src, manifestUrl).href);
    assert.equal(image.status(), 200, icon.src);
    const bytes = await image.body();
    // A PNG's width and height sit in its header at bytes 16 and 20.
    sizes.push(`${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`);
    assert.equal(sizes.at(-1), icon.sizes);
  }
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'));
  const wasm = await page.request.get(new URL('game.wasm', manifestUrl).href);
  assert.equal(wasm.headers()['content-type'], 'application/wasm');
  await context.close();
});
