// What every browser test shares: the built page served from build-web/site, Debian's
// Chromium driven headless through playwright-core (never a downloaded browser), the game's
// state read through the page, and real multi-finger touches through the DevTools protocol
// (Playwright's own touchscreen knows one finger only).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';

export const repositoryRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const siteFolder = process.env.HARROWMARK_WEB_SITE || join(repositoryRoot, 'build-web', 'site');
export const preferencesKey = 'harrowmark/preferences';

export function chromiumPath() {
  if (process.env.HARROWMARK_CHROMIUM) return process.env.HARROWMARK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this name
    }
  }
  throw new Error('No chromium on PATH: install Debian\'s chromium (Tools/setup/packages.sh does)');
}

// One server and one browser for a test file; each test gets a fresh context (its own
// storage) unless it asks to share one.
export async function openBrowser({ args: extraArgs = [] } = {}) {
  if (!existsSync(join(siteFolder, 'game.wasm'))) throw new Error(`${siteFolder} has no game.wasm: run bash Tools/setup/web.sh`);
  const { server, url } = await startServer({ root: siteFolder, host: '127.0.0.1', port: 0, quiet: true });
  const args = ['--enable-unsafe-swiftshader', ...extraArgs];
  // Chromium's sandbox refuses to run as root, which is how CI runs.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// A phone-like landscape screen by default: a high-density display and touch.
export async function newGamePage(session, { width = 844, height = 390, deviceScaleFactor = 2, initScript, context } = {}) {
  const ownContext = context || (await session.browser.newContext({ viewport: { width, height }, deviceScaleFactor, hasTouch: true }));
  if (initScript) await ownContext.addInitScript(initScript);
  const page = await ownContext.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => messages.push(`pageerror: ${e.message}`));
  await page.goto(session.url);
  return { page, context: ownContext, messages };
}

export async function waitUntilStarted(page) {
  await page.evaluate(() => window.harrowmark.ready);
}

export async function state(page, paths) {
  return page.evaluate((p) => window.harrowmark.state(p), paths || []);
}

export function component(dump, path, type) {
  const object = dump.objects.find((o) => o.path === path);
  if (!object || object.found === false) return undefined;
  const found = object.components.find((c) => c.type === type);
  return found ? found.fields : undefined;
}

export const gamePath = '[Harrowmark] Game';

export async function gameManager(page) {
  return component(await state(page, [gamePath]), gamePath, 'GameManager');
}

// Waits until `probe` (run in node, may be async) returns a truthy value; fails with the
// last value seen.
export async function waitFor(probe, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await probe();
    if (last) return last;
    await new Promise((r) => setTimeout(r, interval));
  }
  throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(last)}`);
}

// The game ticks on the page's frame callback: wait for a number of engine frames.
export async function frames(page, count) {
  const start = (await state(page, ['-'])).frame;
  await waitFor(async () => (await state(page, ['-'])).frame >= start + count, { what: `${count} frames` });
}

// Real touch events through the browser's input pipeline, several fingers at once. Points
// are CSS pixels from the page's top-left, as a finger lands on the glass.
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }

  static async on(page) {
    return new Fingers(await page.context().newCDPSession(page));
  }

  points() {
    return [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
  }

  // Puts fingers down: {id: {x, y}, ...}. Every finger already down is listed too.
  async press(fingers) {
    for (const [id, p] of Object.entries(fingers)) this.down.set(Number(id), p);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
  }

  async move(fingers) {
    for (const [id, p] of Object.entries(fingers)) this.down.set(Number(id), p);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: this.points() });
  }

  // Lifts the listed fingers; touchEnd releases exactly the points it names.
  async lift(...ids) {
    const lifted = ids.map((id) => ({ ...this.down.get(id), id }));
    for (const id of ids) this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: lifted });
  }

  async tap(x, y, id = 0) {
    await this.press({ [id]: { x, y } });
    await this.lift(id);
  }
}

// Headless Chromium keeps every page visible; this hides the page as the browser does (the
// state, then the event) so the page's own listeners run as they would on a phone.
export async function setPageHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Canvas pixels from the bottom-left (the engine's screen) to CSS pixels from the page's
// top-left (where a finger lands).
export async function canvasToPage(page, point) {
  return page.evaluate(({ x, y }) => {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    const ratio = canvas.width / rect.width;
    return { x: rect.left + x / ratio, y: rect.top + (canvas.height - y) / ratio };
  }, point);
}

// Touches the interface control at a scene path as a finger does: down at its centre, held
// for a couple of frames, lifted; then waits for two frames to see it, unless `settle` is
// false (a control that stops the game).
export async function touchControl(page, fingers, path, { id = 20, settle = true } = {}) {
  const point = await page.evaluate((p) => window.harrowmark.pressPoint(p), path);
  if (point.reason) throw new Error(`cannot touch "${path}": ${point.reason}`);
  const at = await canvasToPage(page, point);
  await fingers.press({ [id]: at });
  await frames(page, 2);
  await fingers.lift(id);
  if (settle) await frames(page, 2);
}

export async function activeInHierarchy(page, path) {
  const dump = await state(page, [path]);
  return dump.objects[0].activeInHierarchy === true;
}

export const ui = {
  acceptTerms: 'Game Interface/Welcome/Welcome Card/Accept Terms',
  continueAfterTerms: 'Game Interface/Welcome/Welcome Card/Continue',
  mainMenu: 'Game Interface/Main Menu',
  newGame: 'Game Interface/Main Menu/Safe Area/Buttons/New Game',
  settingsFromMain: 'Game Interface/Main Menu/Safe Area/Buttons/Settings',
  exit: 'Game Interface/Main Menu/Safe Area/Buttons/Exit',
  pauseButton: 'Game Interface/Heads-Up Display/Safe Area/Pause',
  pausePanel: 'Game Interface/Pause',
  resume: 'Game Interface/Pause/Safe Area/Resume',
  settings: 'Game Interface/Settings',
  vibrationToggle: 'Game Interface/Settings/Safe Area/Card/Vibration',
  closeSettings: 'Game Interface/Settings/Safe Area/Card/Close',
};

// From a fresh page to a running battle the way a player gets there: accept the terms, then
// New Game, every step a real touch.
export async function acceptTermsByTouch(page, fingers) {
  await waitUntilStarted(page);
  await waitFor(() => activeInHierarchy(page, ui.acceptTerms), { what: 'the welcome screen' });
  await touchControl(page, fingers, ui.acceptTerms);
  await touchControl(page, fingers, ui.continueAfterTerms);
  await waitFor(() => activeInHierarchy(page, ui.mainMenu), { what: 'the main menu panel' });
}

export async function startGameByTouch(page, fingers) {
  await acceptTermsByTouch(page, fingers);
  await touchControl(page, fingers, ui.newGame);
  await waitFor(async () => (await gameManager(page)).state === 'Playing', { what: 'a game being played' });
}

// Reads the 8-bit, non-interlaced RGB or RGBA PNG files Chromium's screenshots are.
export function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) pixels[(y * width + x) * 4 + k] = line[x * channels + k];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels };
}

// How a region of a picture varies: its number of distinct colours and the spread of its
// brightness.
export function describeRegion(picture, x0, y0, x1, y1) {
  const colours = new Set();
  let sum = 0, squares = 0, count = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      const i = (y * picture.width + x) * 4;
      const [r, g, b] = [picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]];
      colours.add((r << 16) | (g << 8) | b);
      const light = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      sum += light;
      squares += light * light;
      ++count;
    }
  }
  const mean = sum / count;
  return { colours: colours.size, mean, spread: Math.sqrt(Math.max(0, squares / count - mean * mean)) };
}
