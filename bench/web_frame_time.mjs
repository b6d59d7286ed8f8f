// The CPU time of a frame of the page at a 1920x1080 canvas, in headless
// chromium: the session's frame in WebAssembly (the per-point pass and the
// recording of the chunks), and the WebGL calls that hand the chunks over.
// Prints "FRAME_MS HAND_OVER_MS FRAMES", per frame.
//
//   node bench/web_frame_time.mjs WORKDIR PAGE_URL [SECONDS]
import { launch, poll, sleep } from '../tests/e2e/web/cdp.mjs';

const [workDir, url, seconds = '10'] = process.argv.slice(2);
const browser = await launch({ workDir });
let status = 0;
try {
  const page = await browser.newPage(1920, 1080, 1);
  await page.navigate(url);
  const ready = await poll(() => page.evaluate('!!(window.velorin && window.velorin.ready)'), 60000, 200);
  if (!ready) throw new Error('the page drew no frame within 60 s');
  // The first frames pay for compiling and warming up; they are left out.
  await sleep(2000);
  const read = () => page.evaluate('({ frames: velorin.frames, ms: velorin.frameMs(), gl: velorin.handOverMs(), size: velorin.canvasSize() })');
  const a = await read();
  await sleep(Number(seconds) * 1000);
  const b = await read();
  const frames = b.frames - a.frames;
  if (frames <= 0) throw new Error('no frames drawn while measuring');
  if (b.size.width !== 1920 || b.size.height !== 1080) throw new Error(`canvas at ${b.size.width}x${b.size.height}`);
  console.log(`${((b.ms - a.ms) / frames).toFixed(2)} ${((b.gl - a.gl) / frames).toFixed(2)} ${frames}`);
} catch (e) {
  console.error(`web_frame_time: ${e.message}`);
  status = 1;
} finally {
  await browser.close();
}
process.exit(status);
