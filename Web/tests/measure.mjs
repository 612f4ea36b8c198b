// Measures the browser build in headless Chromium: what the page transfers (compressed, as
// the server sends it), the time from navigation to the main menu and, with --battle, the
// frame time of a battle.
//
//   node Web/tests/measure.mjs [--runs N] [--battle SECONDS] [--menu-only] [--llvmpipe]
//                              [--size WxH] [--ratio R] [--slow]
//
// --llvmpipe draws through Mesa's software renderer (as the desktop build does without a
// graphics card) instead of Chromium's own SwiftShader. --size and --ratio set the page's
// size in CSS pixels and its device pixel ratio (default 844x390 at 2, a phone on its side).
// --slow: a 4G-like link (9 Mbit/s each way, 150 ms round trip) and the CPU slowed four times.
// --menu-only loads the page once, waits for the main menu and exits: a command to time from
// outside next to the desktop program's start-up.
import { chromiumPath, gameManager, newGamePage, openBrowser, waitFor, waitUntilStarted } from './harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const runs = option('--runs', 5);
const battleSeconds = option('--battle', 0);
const menuOnly = args.includes('--menu-only');
const sizeText = args.includes('--size') ? args[args.indexOf('--size') + 1] : '844x390';
const [width, height] = sizeText.split('x').map(Number);
const deviceScaleFactor = option('--ratio', 2);
const slow = args.includes('--slow');
const browserArgs = args.includes('--llvmpipe') ? ['--ignore-gpu-blocklist', '--use-angle=gl-egl'] : [];

async function reachMenu(page) {
  await waitUntilStarted(page);
  await waitFor(async () => (await gameManager(page))?.state === 'MainMenu', { what: 'the main menu' });
}

const session = await openBrowser({ args: browserArgs });
try {
  if (menuOnly) {
    const { page } = await newGamePage(session);
    await reachMenu(page);
  } else {
    const report = { chromium: chromiumPath(), size: `${width}x${height} at ${deviceScaleFactor}`, loads: [] };
    for (let run = 0; run < runs; ++run) {
      const context = await session.browser.newContext({ viewport: { width, height }, deviceScaleFactor, hasTouch: true });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (slow) {
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      }
      const transferred = new Map();
      const urls = new Map();
      cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url));
      cdp.on('Network.loadingFinished', (e) => transferred.set(urls.get(e.requestId), e.encodedDataLength));
      const start = Date.now();
      await page.goto(session.url);
      await reachMenu(page);
      const toMenu = Date.now() - start;
      const inPage = await page.evaluate(() => performance.now());
      const files = Object.fromEntries([...transferred].map(([url, bytes]) => [new URL(url).pathname, bytes]));
      const total = Object.values(files).reduce((a, b) => a + b, 0);
      report.loads.push({ navigationToMainMenuMs: toMenu, pageClockAtMenuMs: Math.round(inPage), transferredBytes: total, files });
      if (run === 0) {
        report.renderer = await page.evaluate(() => {
          const gl = document.getElementById('canvas').getContext('webgl2');
          const info = gl.getExtension('WEBGL_debug_renderer_info');
          return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
        });
      }
      if (battleSeconds > 0 && run === 0) report.battle = await (await import('./battle.mjs')).measureBattle(page, battleSeconds);
      await context.close();
    }
    const times = report.loads.map((l) => l.navigationToMainMenuMs).sort((a, b) => a - b);
    report.medianNavigationToMainMenuMs = times[Math.floor(times.length / 2)];
    report.transferredMiB = +(report.loads[0].transferredBytes / 1048576).toFixed(3);
    console.log(JSON.stringify(report, null, 2));
  }
} finally {
  await session.close();
}
