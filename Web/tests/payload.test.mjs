// What the page costs to reach: the bytes of a first and of a return visit, counted by the
// server as it sends them, the time from navigation to the main menu on this machine and on a
// 4G-like link with a slow phone's CPU, and a second visit with the server stopped.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';
import { Fingers, chromiumPath, frames, gameManager, siteFolder, startGameByTouch, state, waitFor, waitUntilStarted } from './harness.mjs';

const FirstVisitBytes = 1024 * 1024;
const ReturnVisitBytes = 50 * 1024;
const LocalMenuMs = 800;
const SlowMenuMs = 2500;
// The times hold on a quiet machine of this project's kind; a loaded or smaller one (a CI
// runner with every test at once) is slower whatever the page does, so by default they are
// reported, and checked against these bounds with HARROWMARK_WEB_TIMING=1.
const CheckTimes = process.env.HARROWMARK_WEB_TIMING === '1';
const timed = (bound) => (CheckTimes ? ` within ${bound / 1000} s` : ', timed');

let browser;
before(async () => {
  const args = ['--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
});
after(async () => { await browser.close(); });

// A server of its own that counts what it sends.
async function countingServer() {
  const sent = [];
  const { server, url } = await startServer({
    root: siteFolder, host: '127.0.0.1', port: 0, quiet: true,
    onResponse: (path, status, bytes) => sent.push({ path, status, bytes }),
  });
  return {
    url, sent,
    total: () => sent.reduce((sum, s) => sum + s.bytes, 0),
    stop: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

async function reachMenu(page) {
  await waitUntilStarted(page);
  await waitFor(async () => (await gameManager(page))?.state === 'MainMenu', { what: 'the main menu', timeout: 30000 });
}

// Navigation to main menu in milliseconds, on the page's own clock.
async function timeToMenu(page, url) {
  await page.goto(url);
  await reachMenu(page);
  return page.evaluate(() => {
    const started = window.harrowmarkMenuAt || performance.now();
    return started;
  });
}

// The page's clock when the game manager first reports the main menu, checked every frame.
const watchMenu = () => {
  const check = () => {
    try {
      const text = window.Module && window.Module._engine_state && window.harrowmark.state(['[Harrowmark] Game']);
      const manager = text && text.objects[0].components.find((c) => c.type === 'GameManager');
      if (manager && manager.fields.state === 'MainMenu') {
        window.harrowmarkMenuAt = performance.now();
        return;
      }
    } catch {
      // not started yet
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

test(`a first visit moves at most 1 MiB and reaches the main menu${timed(LocalMenuMs)}`, async () => {
  const server = await countingServer();
  try {
    const times = [];
    for (let run = 0; run < 3; ++run) {
      const context = await browser.newContext(phone);
      await context.addInitScript(watchMenu);
      const page = await context.newPage();
      const before = server.total();
      times.push(await timeToMenu(page, server.url));
      const bytes = server.total() - before;
      if (run === 0) {
        assert.ok(bytes <= FirstVisitBytes, `a first visit moved ${bytes} bytes: ${JSON.stringify(server.sent)}`);
        console.log(`first visit: ${bytes} bytes`);
      }
      await context.close();
    }
    console.log(`navigation to the main menu: ${times.map(Math.round).join(', ')} ms`);
    if (CheckTimes) assert.ok(median(times) <= LocalMenuMs, `median ${median(times)} ms`);
  } finally {
    await server.stop();
  }
});

test(`on a 4G-like link with the CPU slowed four times the main menu comes${timed(SlowMenuMs)}`, async () => {
  const server = await countingServer();
  try {
    const times = [];
    for (let run = 0; run < 2; ++run) {
      const context = await browser.newContext(phone);
      await context.addInitScript(watchMenu);
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      // 9 Mbit/s each way and 150 ms round trip.
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      times.push(await timeToMenu(page, server.url));
      await context.close();
    }
    console.log(`slow link, navigation to the main menu: ${times.map(Math.round).join(', ')} ms`);
    if (CheckTimes) assert.ok(Math.min(...times) <= SlowMenuMs, `${times.join(', ')} ms`);
  } finally {
    await server.stop();
  }
});

// A first visit that leaves the offline copy complete.
async function visitAndKeep(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await reachMenu(page);
  await waitFor(() => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    if (!registration || !registration.active) return false;
    const cache = await caches.open('harrowmark-game');
    return (await cache.keys()).length >= 12;
  }), { what: 'the offline copy', timeout: 20000 });
  return page;
}

// A browser that refuses WebAssembly SIMD, as the page asks it: the probe module is refused.
const withoutSimd = () => {
  WebAssembly.validate = () => false;
};
// The code files asked for (the offline copy's revalidation asks again for the same one).
const codeFiles = (sent) => [...new Set(sent.filter((s) => /\.wasm$/.test(s.path)).map((s) => s.path))];

test('this browser runs the code built with WebAssembly SIMD', async () => {
  const server = await countingServer();
  const context = await browser.newContext(phone);
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await reachMenu(page);
    assert.deepEqual(codeFiles(server.sent), ['/game.wasm']);
  } finally {
    await context.close();
    await server.stop();
  }
});

test('a browser without WebAssembly SIMD gets the build without it: at most 1 MiB, it plays and keeps that build offline', async () => {
  const server = await countingServer();
  const context = await browser.newContext(phone);
  try {
    await context.addInitScript(withoutSimd);
    const page = await context.newPage();
    const messages = [];
    page.on('pageerror', (e) => messages.push(e.message));
    await page.goto(server.url);
    await reachMenu(page);
    const bytes = server.total();
    console.log(`first visit without SIMD: ${bytes} bytes`);
    assert.ok(bytes <= FirstVisitBytes, `a first visit moved ${bytes} bytes: ${JSON.stringify(server.sent)}`);
    assert.deepEqual(codeFiles(server.sent), ['/game-nosimd.wasm']);
    const fingers = await Fingers.on(page);
    await startGameByTouch(page, fingers);
    const startedAt = (await state(page, ['-'])).gameTime;
    await frames(page, 30);
    assert.ok((await state(page, ['-'])).gameTime > startedAt, 'game time runs');
    assert.equal((await gameManager(page)).state, 'Playing');
    assert.deepEqual(messages, []);
    // The offline copy holds the build this browser runs, not the other one.
    const kept = await waitFor(() => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration || !registration.active) return null;
      const keys = (await (await caches.open('harrowmark-game')).keys()).map((r) => new URL(r.url).pathname);
      return keys.length >= 12 ? keys : null;
    }), { what: 'the offline copy', timeout: 20000 });
    assert.ok(kept.includes('/game-nosimd.wasm') && !kept.includes('/game.wasm'), JSON.stringify(kept));
  } finally {
    await context.close();
    await server.stop();
  }
});

test('a return visit moves at most 50 KB: every file is revalidated, none sent again', async () => {
  const server = await countingServer();
  const context = await browser.newContext(phone);
  try {
    const page = await visitAndKeep(context, server.url);
    const before = server.sent.length;
    const bytesBefore = server.total();
    await page.goto(server.url);
    await reachMenu(page);
    const returned = server.sent.slice(before);
    const bytes = server.total() - bytesBefore;
    console.log(`return visit: ${bytes} bytes in ${returned.length} answers`);
    assert.ok(bytes <= ReturnVisitBytes, `${bytes} bytes: ${JSON.stringify(returned)}`);
    const big = returned.filter((s) => /game\.(wasm|data|js)$/.test(s.path));
    assert.ok(big.length >= 3 && big.every((s) => s.status === 304), JSON.stringify(big));
  } finally {
    await context.close();
    await server.stop();
  }
});

test('with the server stopped a second visit still reaches the main menu and plays', async () => {
  const server = await countingServer();
  const context = await browser.newContext(phone);
  try {
    const page = await visitAndKeep(context, server.url);
    await server.stop();
    await page.reload();
    await reachMenu(page);
    const fingers = await Fingers.on(page);
    await startGameByTouch(page, fingers);
    const startedAt = (await state(page, ['-'])).gameTime;
    await frames(page, 30);
    const dump = await state(page, ['-']);
    assert.ok(dump.gameTime > startedAt, 'game time runs');
    assert.equal((await gameManager(page)).state, 'Playing');
    // The texts and sounds came from the copy too: nothing failed to load.
    const problems = (await state(page, ['-'])).log.filter((l) => l.level === 'error');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
