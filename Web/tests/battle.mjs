// A battle driven as a player would, for measurements: a new game through touches, the
// trigger held with one finger while the other sweeps the aim, then the frame statistics.
import { Fingers, frames, gameManager, startGameByTouch, state } from './harness.mjs';

export async function measureBattle(page, seconds) {
  const fingers = await Fingers.on(page);
  await startGameByTouch(page, fingers);
  const size = await page.evaluate(() => [innerWidth, innerHeight]);
  const fire = { x: size[0] * 0.25, y: size[1] * 0.5 };
  const aim = { x: size[0] * 0.75, y: size[1] * 0.5 };
  await fingers.press({ 1: fire, 2: aim });
  await frames(page, 2);
  await page.evaluate(() => window.harrowmark.frameStats(true));
  const start = Date.now();
  const startFrame = (await state(page, ['-'])).frame;
  let step = 0;
  while (Date.now() - start < seconds * 1000) {
    // A slow sweep left and right, as a player looking for targets.
    const offset = Math.sin(step++ / 10) * size[0] * 0.1;
    await fingers.move({ 2: { x: aim.x + offset, y: aim.y } });
    await page.waitForTimeout(100);
  }
  const stats = await page.evaluate(() => window.harrowmark.frameStats(false));
  const endFrame = (await state(page, ['-'])).frame;
  const manager = await gameManager(page);
  await fingers.lift(1, 2);
  return {
    seconds,
    framesPerSecond: +((endFrame - startFrame) / ((Date.now() - start) / 1000)).toFixed(1),
    mainThreadMsPerFrame: { mean: +stats.meanMs.toFixed(3), max: +stats.maxMs.toFixed(3), frames: stats.frames },
    phase: manager.currentPhase,
    enemies: manager.activeEnemies.length,
    state: manager.state,
  };
}
