// The phone's main thread in a busy battle: the page played by its own autoplayer (?autoplay),
// on a phone-sized landscape screen at device pixel ratio 2 with touch, and the CPU slowed four
// times through the DevTools protocol, as a mid-range phone runs it. Reports, per frame, the
// WebGL calls and the bytes they hand over, the game's own frame (its animation-frame
// callback) and the whole main thread (every task between two of the game's frames).
//
// The battle is played at full speed until it reaches HARROWMARK_PERF_PHASE (default 1; 4 with
// its cap of active enemies is the figure that matters, about two and a half minutes in), then
// HARROWMARK_PERF_SECONDS (default 6) are measured throttled. HARROWMARK_PERF_FILL=N lets the
// field fill (?autoplay&fill=PHASE: the autoplayer holds its fire through the phase's waves that
// bring its cap) and waits for N active enemies: 20 is phase 4's cap, reached in its third wave.
// HARROWMARK_PERF_RATIO sets the device pixel ratio (default 2).
// HARROWMARK_PERF_PROFILE=FILE.cpuprofile also records the main thread's CPU profile for as
// long, throttled, after the trace, and prints the functions taking the most time (with the
// profiling build, HARROWMARK_WEB_SITE=build-web-profile/site, they have names).
// HARROWMARK_PERF_TRACE=FILE.json keeps the trace (DevTools' Performance panel opens it) and
// HARROWMARK_PERF_BREAKDOWN=1 prints the main thread's self time by trace event. Timing is
// noisy: the medians are the figures, and only the counts, which are not, are checked against
// the goals (at most 40 calls and 8 KB in a steady frame).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { gameManager, openBrowser, waitFor, waitUntilStarted } from './harness.mjs';

const phase = Number(process.env.HARROWMARK_PERF_PHASE || 1);
const seconds = Number(process.env.HARROWMARK_PERF_SECONDS || 6);
const fill = Number(process.env.HARROWMARK_PERF_FILL || 0);
// A denser screen (3) has the scene drawn at two pixels a CSS pixel and stretched.
const pixelRatio = Number(process.env.HARROWMARK_PERF_RATIO || 2);
const throttling = 4;

// Installed in the page before the game starts; wraps every WebGL 2 method only while counting,
// so the timed frames run on the untouched context.
function instrumentation() {
  const proto = WebGL2RenderingContext.prototype;
  const originals = new Map();
  const perf = { frames: [], current: null };
  const floatsOf = { uniform1f: 1, uniform2f: 2, uniform3f: 3, uniform4f: 4, uniform1i: 1, uniform2i: 2, uniform3i: 3, uniform4i: 4 };
  function bytesOf(name, a) {
    if (name in floatsOf) return floatsOf[name] * 4;
    if (name === 'bufferSubData') return a.length >= 5 && a[4] ? a[4] : a[2].byteLength || 0;
    if (name === 'bufferData') return typeof a[1] === 'number' ? 0 : a.length >= 5 && a[4] ? a[4] : a[1].byteLength || 0;
    if (/^uniform(Matrix)?[1-4](x[1-4])?[fi]v$/.test(name)) {
      const data = name.startsWith('uniformMatrix') ? a[2] : a[1];
      const length = name.startsWith('uniformMatrix') ? a[4] : a[3];
      return (length || (data && data.length) || 0) * 4;
    }
    if (name === 'texSubImage2D' || name === 'texImage2D') {
      const w = name === 'texSubImage2D' ? a[4] : a[3];
      const h = name === 'texSubImage2D' ? a[5] : a[4];
      return typeof w === 'number' && typeof h === 'number' ? w * h * 4 : 0;
    }
    return 0;
  }
  perf.start = () => {
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (typeof d.value !== 'function' || name === 'constructor' || originals.has(name)) continue;
      const original = d.value;
      originals.set(name, original);
      proto[name] = function (...args) {
        const f = perf.current;
        if (f) {
          ++f.calls;
          f.bytes += bytesOf(name, args);
          f.byName[name] = (f.byName[name] || 0) + 1;
        }
        return original.apply(this, args);
      };
    }
    const raf = window.requestAnimationFrame;
    perf.raf = raf;
    window.requestAnimationFrame = (callback) =>
      raf.call(window, (t) => {
        perf.current = { calls: 0, bytes: 0, byName: {} };
        try {
          callback(t);
        } finally {
          if (perf.current.calls > 0) perf.frames.push(perf.current);
          perf.current = null;
        }
      });
  };
  perf.stop = () => {
    for (const [name, original] of originals) proto[name] = original;
    originals.clear();
    if (perf.raf) window.requestAnimationFrame = perf.raf;
    const frames = perf.frames;
    perf.frames = [];
    return frames;
  };
  window.harrowmarkPerf = perf;
}

function quantile(values, q) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(values) {
  const round = (v) => +v.toFixed(3);
  return { median: round(quantile(values, 0.5)), p95: round(quantile(values, 0.95)), max: round(Math.max(...values)), frames: values.length };
}

// Time intervals [start, end) in microseconds, merged where they overlap or nest, so an event
// inside another of the same kind is counted once.
function union(list) {
  const sorted = list.map((e) => [e.ts, e.ts + e.dur]).sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const [from, to] of sorted) {
    const last = merged[merged.length - 1];
    if (last && from <= last[1]) last[1] = Math.max(last[1], to);
    else merged.push([from, to]);
  }
  return merged;
}

// How much of [from, to) the merged intervals cover; the search moves forward only, as the
// windows come in order.
function coverage(intervals) {
  let i = 0;
  return (from, to) => {
    while (i < intervals.length && intervals[i][1] <= from) ++i;
    let covered = 0;
    for (let j = i; j < intervals.length && intervals[j][0] < to; ++j) covered += Math.min(intervals[j][1], to) - Math.max(intervals[j][0], from);
    return covered / 1000;
  };
}

// The renderer's main thread blocked on the GPU process: a synchronous WebGL call or the
// canvas's picture copied back for a software compositor.
const gpuWaitNames = new Set(['CommandBufferProxyImpl::WaitForGetOffset', 'CommandBufferProxyImpl::WaitForToken', 'CommandBufferHelper::Finish', 'ImplementationBase::WaitForCmd']);
const gcPattern = /^(MinorGC|MajorGC|V8\.GC|V8\.Scavenge|BlinkGC\.|ThreadState::)/;

// From a DevTools trace: the game's frames (its animation-frame callbacks) and, for each, the
// time the renderer's main thread was busy from that frame's start to the next one's, split
// by what it did.
function framesFromTrace(events) {
  const mainThreads = new Set(
    events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`),
  );
  const main = events.filter((e) => mainThreads.has(`${e.pid}:${e.tid}`) && e.ph === 'X' && typeof e.dur === 'number');
  const named = (test) => main.filter((e) => test(e.name));
  const callbacks = named((n) => n === 'FireAnimationFrame').sort((a, b) => a.ts - b.ts);
  if (process.env.HARROWMARK_PERF_BREAKDOWN) {
    // Self time by event name (what nested events inside it took subtracted), the whole trace.
    const self = {};
    const open = [];
    for (const e of [...main].sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
      while (open.length && open[open.length - 1].ts + open[open.length - 1].dur <= e.ts) open.pop();
      if (open.length) self[open[open.length - 1].name] -= e.dur / 1000;
      self[e.name] = (self[e.name] || 0) + e.dur / 1000;
      open.push(e);
    }
    console.log('Main thread, self time by trace event (ms):');
    for (const [name, ms] of Object.entries(self).sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`  ${ms.toFixed(1).padStart(8)}  ${name}`);
  }
  // Tasks run inside other tasks (nested message loops) are counted once, in their outer task.
  const busyIn = coverage(union(named((n) => n === 'RunTask')));
  const gameIn = coverage(union(callbacks));
  // Commit hands the frame to the compositor; with headless Chromium's software compositor it is
  // mostly the canvas read back from SwiftShader (a phone's GPU compositor takes it as it is).
  const commitList = named((n) => n === 'Commit');
  const commitIn = coverage(union(commitList));
  const beginFrameIn = coverage(union(named((n) => n === 'ProxyMain::BeginMainFrame')));
  const timerIn = coverage(union(named((n) => n === 'TimerFire')));
  const gcIn = coverage(union(named((n) => gcPattern.test(n))));
  const waits = union(named((n) => gpuWaitNames.has(n)));
  const waitIn = coverage(waits);
  // The waits inside the game's callbacks: synchronous WebGL calls of the game.
  const gameWaitIn = coverage(intersect(waits, union(callbacks)));
  const frames = { game: [], whole: [], withoutCommit: [], commit: [], gpuWaitsInTheGame: [], gpuWaitsOutsideCommit: [], browserFrameWork: [], timers: [], gc: [], otherTasks: [] };
  for (let i = 0; i + 1 < callbacks.length; ++i) {
    const from = callbacks[i].ts;
    const to = callbacks[i + 1].ts;
    const busy = busyIn(from, to);
    const game = gameIn(from, to);
    const commit = commitIn(from, to);
    const beginFrame = beginFrameIn(from, to);
    const timers = timerIn(from, to);
    const waited = waitIn(from, to);
    const waitedInCommit = coverage(intersect(waits, union(commitList.filter((c) => c.ts < to && c.ts + c.dur > from))))(from, to);
    frames.game.push(callbacks[i].dur / 1000);
    frames.whole.push(busy);
    frames.withoutCommit.push(busy - commit);
    frames.commit.push(commit);
    frames.gpuWaitsInTheGame.push(gameWaitIn(from, to));
    frames.gpuWaitsOutsideCommit.push(waited - waitedInCommit);
    // The browser's own frame: style, layout, paint, layers and the animation-frame bookkeeping.
    frames.browserFrameWork.push(Math.max(0, beginFrame - game - commit));
    frames.timers.push(timers);
    frames.gc.push(gcIn(from, to));
    frames.otherTasks.push(Math.max(0, busy - beginFrame - timers));
  }
  return frames;
}

// The parts of `a` that also lie in `b` (both merged and sorted).
function intersect(a, b) {
  const out = [];
  let j = 0;
  for (const [from, to] of a) {
    while (j < b.length && b[j][1] <= from) ++j;
    for (let k = j; k < b.length && b[k][0] < to; ++k) {
      const s = Math.max(from, b[k][0]);
      const e = Math.min(to, b[k][1]);
      if (s < e) out.push([s, e]);
    }
  }
  return out;
}

async function trace(cdp, body) {
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    // gpu: the main thread's waits on the GPU process; cc: the browser's frame around the callback.
    traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'gpu', 'cc', '__metadata'] },
  });
  await body();
  await cdp.send('Tracing.end');
  await done;
  return events;
}

// The main thread's CPU profile for a while: written whole to a file (DevTools opens it), the
// functions with the most self time printed.
async function profile(cdp, page, seconds, file) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await page.waitForTimeout(seconds * 1000);
  const { profile: p } = await cdp.send('Profiler.stop');
  writeFileSync(file, JSON.stringify(p));
  const interval = (p.endTime - p.startTime) / Math.max(1, p.samples.length);
  const self = new Map();
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  for (const id of p.samples) {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(anonymous ${f.url.split('/').pop()}:${f.lineNumber})`;
    self.set(name, (self.get(name) || 0) + interval / 1000);
  }
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 40);
  console.log(`CPU profile (${file}), self time of ${total.toFixed(0)} ms:`);
  for (const [name, ms] of top) console.log(`  ${ms.toFixed(1).padStart(8)} ms ${((100 * ms) / total).toFixed(1).padStart(5)} %  ${name}`);
}

test(`a phone's main thread in phase ${phase} of an autoplayed battle, the CPU slowed ${throttling} times`, { timeout: 900000 }, async () => {
  // HARROWMARK_PERF_LLVMPIPE=1 draws through Mesa's software renderer instead of SwiftShader.
  const session = await openBrowser({ args: process.env.HARROWMARK_PERF_LLVMPIPE ? ['--ignore-gpu-blocklist', '--use-angle=gl-egl'] : [] });
  try {
    const context = await session.browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: pixelRatio, hasTouch: true, isMobile: true });
    await context.addInitScript(instrumentation);
    const page = await context.newPage();
    const messages = [];
    page.on('pageerror', (e) => messages.push(e.message));
    await page.goto(`${session.url}?autoplay${fill > 0 ? `&fill=${phase}` : ''}`);
    await waitUntilStarted(page);
    const manager = await waitFor(
      async () => {
        const m = await gameManager(page);
        return m && m.state === 'Playing' && m.currentPhase >= phase && m.activeEnemies.length >= Math.max(1, fill) ? m : null;
      },
      { timeout: 720000, interval: 500, what: `the autoplayer in phase ${phase}${fill > 0 ? ` with ${fill} enemies` : ''}` },
    );
    // The counts do not depend on the CPU's speed, so they are taken at full speed, where the
    // wrapped context slows the game least.
    // At least two seconds, and on a slow machine until enough frames were drawn to count.
    await page.evaluate(() => window.harrowmarkPerf.start());
    await page.waitForTimeout(2000);
    await page.waitForFunction(() => window.harrowmarkPerf.frames.length >= 30, null, { timeout: 30000, polling: 250 }).catch(() => {});
    const counted = await page.evaluate(() => window.harrowmarkPerf.stop());
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttling });
    await page.waitForTimeout(1000);
    await page.evaluate(() => window.harrowmark.frameStats(true));
    const events = await trace(cdp, () => page.waitForTimeout(seconds * 1000));
    if (process.env.HARROWMARK_PERF_TRACE) writeFileSync(process.env.HARROWMARK_PERF_TRACE, JSON.stringify({ traceEvents: events }));
    // The game's own account of its frames (simulation and drawing commands), beside the trace's.
    const own = await page.evaluate(() => window.harrowmark.frameStats(false));
    const split = framesFromTrace(events);
    const { game, whole, withoutCommit } = split;
    if (process.env.HARROWMARK_PERF_PROFILE) await profile(cdp, page, seconds, process.env.HARROWMARK_PERF_PROFILE);
    const after = await gameManager(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });

    const calls = counted.map((f) => f.calls);
    const bytes = counted.map((f) => f.bytes);
    const median = counted.find((f) => f.calls === quantile(calls, 0.5));
    const report = {
      throttling,
      pixelRatio,
      phase: { from: manager.currentPhase, to: after.currentPhase },
      state: after.state,
      activeEnemies: { from: manager.activeEnemies.length, to: after.activeEnemies.length },
      webglCallsPerFrame: summary(calls),
      bytesUploadedPerFrame: summary(bytes),
      callsOfAMedianFrame: median && Object.fromEntries(Object.entries(median.byName).sort((a, b) => b[1] - a[1])),
      gameFrameMs: summary(game),
      gameFrameMsByTheGame: { mean: +own.meanMs.toFixed(3), max: +own.maxMs.toFixed(3), frames: own.frames },
      mainThreadMsPerFrame: summary(whole),
      mainThreadMsPerFrameWithoutCommit: summary(withoutCommit),
      // Where the main thread's time goes, per frame: the game's callback, the browser's own
      // frame work around it, Commit (of it the canvas read back), timers (the audio library's
      // scheduler), other tasks (input, messages); GPU waits and GC lie inside those.
      mainThreadSplitMs: Object.fromEntries(
        ['game', 'browserFrameWork', 'commit', 'timers', 'otherTasks', 'gpuWaitsInTheGame', 'gpuWaitsOutsideCommit', 'gc'].map((k) => [k, summary(split[k])]),
      ),
    };
    console.log(JSON.stringify(report, null, 2));
    assert.deepEqual(messages, []);
    assert.ok(counted.length > 10, 'frames were counted');
    assert.ok(game.length > 10, 'frames were traced');
    // What a steady frame hands WebGL does not depend on the machine's speed.
    assert.ok(report.webglCallsPerFrame.median <= 40, `${report.webglCallsPerFrame.median} WebGL calls in a steady frame`);
    assert.ok(report.bytesUploadedPerFrame.median <= 8192, `${report.bytesUploadedPerFrame.median} bytes uploaded in a steady frame`);
  } finally {
    await session.close();
  }
});
