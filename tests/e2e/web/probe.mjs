// The browser side of the web suite: opens the page in headless chromium and
// checks one behaviour, printing one line per check:
//   ok<TAB>NAME            passed
//   fail<TAB>NAME<TAB>WHY  failed
//   note<TAB>TEXT          for the log
// Any console error or exception the page shows fails the scenario's
// "no console error" check (and is collected for the suite's own check).
//
//   node probe.mjs WORKDIR moving URL
//   node probe.mjs WORKDIR slider URL
//   node probe.mjs WORKDIR settings BASE_URL   (cases on stdin, see run)
//   node probe.mjs WORKDIR grid URL
//   node probe.mjs WORKDIR scene URL NATIVE.png
//   node probe.mjs WORKDIR controls URL        (the table on stdin, see run)
import fs from 'node:fs';
import { launch, poll, sleep } from './cdp.mjs';
import { changedShare, decodePng, distinctColors } from './png.mjs';

const [workDir, scenario, ...args] = process.argv.slice(2);
const OPTIONS = ['speed', 'effects', 'fractal', 'detail', 'color', 'random'];
// A moving picture is grabbed every 0.5 s until two grabs differ; a page on
// a busy machine gets this long.
const MOVE_DEADLINE_MS = 20000;
const READY_DEADLINE_MS = 45000;

function ok(name) {
  console.log(`ok\t${name}`);
}
function fail(name, why) {
  console.log(`fail\t${name}\t${String(why).replace(/\s+/g, ' ').slice(0, 600)}`);
}
function check(name, good, why) {
  if (good) ok(name);
  else fail(name, why);
  return good;
}
function note(text) {
  console.log(`note\t${text}`);
}

async function openSaver(page, url) {
  await page.navigate(url);
  const ready = await poll(() => page.evaluate('!!(window.velorin && window.velorin.ready === true)'), READY_DEADLINE_MS, 200);
  if (!ready) throw new Error(`window.velorin.ready did not become true within ${READY_DEADLINE_MS / 1000} s at ${url}`);
}

// The canvas alone, as its pixels: everything else on the page is hidden
// while it is grabbed, so that the controls over it count neither as
// picture nor as change.
async function canvasShot(page) {
  const rect = await page.evaluate(`(() => {
    const style = document.createElement('style');
    style.id = 'velorin-probe-hide';
    style.textContent = '* { visibility: hidden !important } #saver { visibility: visible !important }';
    document.head.appendChild(style);
    const r = document.getElementById('saver').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  })()`);
  // Two animation frames: the hidden controls are composited away.
  await page.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  try {
    return decodePng(await page.screenshot(rect));
  } finally {
    await page.evaluate(`document.getElementById('velorin-probe-hide').remove()`);
  }
}

// Grabs pairs 0.5 s apart until two differ; the share of changed pixels of
// the first pair that differed, or 0 when none did before the deadline.
async function movingShare(page, deadlineMs = MOVE_DEADLINE_MS) {
  let share = 0;
  await poll(async () => {
    const a = await canvasShot(page);
    await sleep(500);
    const b = await canvasShot(page);
    share = changedShare(a, b);
    return share > 0;
  }, deadlineMs, 0);
  return share;
}

async function frames(page) {
  return page.evaluate('window.velorin.frames');
}

async function framesCountUp(page) {
  const first = await frames(page);
  const later = await poll(async () => {
    const f = await frames(page);
    return f >= first + 3 ? f : 0;
  }, 10000, 100);
  return { first, later };
}

function noProblems(page, name = 'no console error') {
  check(name, page.problems.length === 0, page.problems.slice(0, 5).join(' | '));
}

// ------------------------------------------------------------ scenarios
async function moving(browser, url) {
  const page = await browser.newPage(800, 600);
  await openSaver(page, url);
  const { first, later } = await framesCountUp(page);
  check('frames are drawn', later, `window.velorin.frames stayed at ${await frames(page)} (from ${first})`);
  const shot = await canvasShot(page);
  const colours = distinctColors(shot);
  // A field of lit triangles in a colour mode: hundreds of colours at least.
  check('the picture is not uniform', colours >= 100, `${colours} distinct colours in the canvas`);
  check('the canvas covers the window', shot.width === 800 && shot.height === 600, `canvas grabbed at ${shot.width}x${shot.height}`);
  const share = await movingShare(page);
  note(`${(share * 100).toFixed(1)} % of the canvas changed in 0.5 s`);
  check('the picture moves', share > 0, `two grabs 0.5 s apart were identical for ${MOVE_DEADLINE_MS / 1000} s`);
  noProblems(page);
}

// The query as a settings object with numbers.
function settingsText(s) {
  return OPTIONS.map((k) => `${k}=${s && s[k]}`).join('&');
}

async function slider(browser, url) {
  const page = await browser.newPage(1000, 700);
  await openSaver(page, url);
  const { later } = await framesCountUp(page);
  if (!check('frames are drawn at speed 0', later, 'window.velorin.frames does not count up')) return;
  // Speed 0: the picture stands still, so any later change is the slider's.
  let before = null;
  const still = await poll(async () => {
    const a = await canvasShot(page);
    await sleep(300);
    before = await canvasShot(page);
    return changedShare(a, before) === 0;
  }, 15000, 0);
  if (!check('speed 0 stands still', still, 'two grabs 0.3 s apart kept differing')) return;
  const start = await page.evaluate('window.velorin.settings()');
  const box = await page.evaluate(`(() => {
    const s = document.getElementById('fractal');
    s.scrollIntoView({ block: 'center' });
    const r = s.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, min: +s.min, max: +s.max, value: +s.value };
  })()`);
  if (!check('the fractal slider is visible', box.width > 20 && box.height > 0, `its box is ${JSON.stringify(box)}`)) return;
  // Press on the thumb, drag it about two thirds along, release.
  const y = box.y + box.height / 2;
  const at = (v) => box.x + 8 + ((v - box.min) / (box.max - box.min)) * (box.width - 16);
  const target = Math.round(box.min + (box.max - box.min) * 0.66);
  await page.mouse('mouseMoved', at(box.value), y, { button: 'none', buttons: 0 });
  await page.mouse('mousePressed', at(box.value), y);
  for (let k = 1; k <= 5; k++) await page.mouse('mouseMoved', at(box.value) + ((at(target) - at(box.value)) * k) / 5, y);
  await page.mouse('mouseReleased', at(target), y);
  const value = Number(await page.evaluate(`document.getElementById('fractal').value`));
  if (!check('the drag moves the slider', value !== box.value, `the slider stayed at ${value}`)) return;
  note(`fractal slider dragged from ${box.value} to ${value}`);
  const expected = `?${settingsText({ ...start, fractal: value, random: 0 })}`;
  const search = await poll(async () => {
    const s = await page.evaluate('location.search');
    return s === expected ? s : '';
  }, 5000, 100) || (await page.evaluate('location.search'));
  check('the address holds the new fractal', search === expected, `location.search is '${search}', expected '${expected}'`);
  const settings = await page.evaluate('window.velorin.settings()');
  check('the session uses the slider\'s fractal', settings.fractal === value, `settings().fractal is ${settings.fractal}, the slider ${value}`);
  const changed = await poll(async () => changedShare(before, await canvasShot(page)) > 0.05, 15000, 200);
  check('the picture changes', changed, 'the canvas stayed as before the drag');
  noProblems(page);
}

// Cases from stdin, one a line: QUERY EXPECTED... where EXPECTED are the six
// settings in the address's order, '*' for "any value in range" (the pattern
// a random start draws); MOVES is "moves" or "still".
async function settingsCases(browser, base) {
  const lines = fs.readFileSync(0, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
  const page = await browser.newPage(800, 600);
  for (const line of lines) {
    const [query, motion, ...want] = line.split(/\s+/);
    const name = `${query}`;
    const problemsBefore = page.problems.length;
    try {
      await openSaver(page, base + query);
    } catch (e) {
      fail(`${name}: opens`, e.message);
      continue;
    }
    const got = await page.evaluate('window.velorin.settings()');
    const controls = await page.evaluate(`(() => {
      const o = {};
      for (const k of ['speed', 'effects', 'fractal', 'detail', 'color']) {
        const e = document.getElementById(k);
        o[k] = e ? { value: Number(e.value), min: Number(e.min), max: Number(e.max) } : null;
      }
      const r = document.getElementById('random');
      o.random = r ? r.checked : null;
      return o;
    })()`);
    const bad = [];
    OPTIONS.forEach((k, i) => {
      const w = want[i];
      const v = got[k];
      if (w === '*') {
        const c = controls[k];
        if (!(Number.isInteger(v) && c && v >= c.min && v <= c.max)) bad.push(`settings().${k} = ${v}, not in the slider's range`);
        if (!(c && c.value >= c.min && c.value <= c.max)) bad.push(`the ${k} slider shows ${c && c.value}`);
        return;
      }
      if (v !== Number(w)) bad.push(`settings().${k} = ${v}, expected ${w}`);
      if (k === 'random') {
        if (controls.random !== (w === '1')) bad.push(`the random box is ${controls.random ? '' : 'not '}ticked`);
      } else if (!controls[k] || controls[k].value !== Number(w)) {
        bad.push(`the ${k} slider shows ${controls[k] && controls[k].value}, expected ${w}`);
      }
    });
    check(`${name}: settings and controls`, bad.length === 0, bad.join('; '));
    if (motion === 'moves') {
      const share = await movingShare(page);
      check(`${name}: the picture moves`, share > 0, 'two grabs 0.5 s apart stayed identical');
    }
    const seen = page.problems.slice(problemsBefore);
    check(`${name}: no exception or console error`, seen.length === 0, seen.slice(0, 3).join(' | '));
    check(`${name}: no dialog`, page.dialogs.length === 0, page.dialogs.join(' | '));
  }
}

// The full-screen sizing rule, as in src/settings/grid_sizing.cpp: rows and
// cols are the last indices, rows = round-half-even(h / (23 - detail)) in
// 1..600, cols = round-half-even(rows * w / h) in 1..960.
function roundHalfEven(x) {
  const lower = Math.floor(x);
  const frac = x - lower;
  if (frac > 0.5) return lower + 1;
  if (frac < 0.5) return lower;
  return lower % 2 === 0 ? lower : lower + 1;
}
function saverGrid(w, h, detail) {
  const bound = (v, hi) => Math.min(Math.max(v, 1), hi);
  const rows = bound(roundHalfEven(h / (23 - detail)), 600);
  const cols = bound(roundHalfEven((rows * w) / h), 960);
  return { rows, cols };
}

async function grid(browser, url) {
  const detail = Number(new URL(url).searchParams.get('detail'));
  const page = await browser.newPage(800, 600, 1);
  await openSaver(page, url);
  // Window sizes in CSS pixels and device pixel ratios, one after another
  // in the same page: a resize, a ratio change with a resize, a resize at
  // that ratio, and one that meets the caps.
  const steps = [
    [800, 600, 1],
    [1000, 700, 2],
    [640, 900, 2],
    [1280, 520, 1],
    [1920, 1080, 2],
  ];
  for (const [w, h, dpr] of steps) {
    const name = `${w}x${h} CSS px at ratio ${dpr}`;
    if (w !== 800 || h !== 600 || dpr !== 1) await page.setMetrics(w, h, dpr);
    const expectSize = { width: Math.round(w * dpr), height: Math.round(h * dpr) };
    const expectGrid = saverGrid(expectSize.width, expectSize.height, detail);
    const want = JSON.stringify({ size: expectSize, grid: expectGrid });
    let last = '';
    const good = await poll(async () => {
      const got = await page.evaluate(`(() => {
        const c = window.velorin.canvasSize(), g = window.velorin.grid();
        return { size: { width: c.width, height: c.height }, grid: { rows: g.rows, cols: g.cols } };
      })()`);
      last = JSON.stringify(got);
      return last === want;
    }, 10000, 100);
    check(`${name}: canvas and grid`, good, `got ${last}, expected ${want} (detail ${detail})`);
    const css = await page.evaluate(`(() => { const r = document.getElementById('saver').getBoundingClientRect(); return [r.left, r.top, r.width, r.height, window.devicePixelRatio]; })()`);
    check(`${name}: the canvas fills the window`, css.join() === [0, 0, w, h, dpr].join(), `canvas box and ratio ${css.join(', ')}`);
    const f = await frames(page);
    const drawing = await poll(async () => (await frames(page)) > f, 10000, 100);
    check(`${name}: frames still drawn`, drawing, 'window.velorin.frames stopped');
  }
  noProblems(page);
}

// The page's picture against the native renderer's PNG of the same settings,
// seed and size: the shader pair must light, project and cull as the
// OpenGL 1.1 scene does. The page computes in double and the native renderer
// in 80-bit, and the two rasterisers (SwiftShader, Mesa) may each round a
// triangle's edge its own way: where a row of edges falls exactly on pixel
// centres, a whole row of pixels can take the triangle above in one and the
// one below in the other. So a pixel agrees when it is within 2 levels of
// the native pixel at its place or at one of its 8 neighbours. Measured:
// 99.9 % of pixels agree, and the plain mean difference is 0.02 to 0.3
// level. A shader that lost one term of the lighting, or projected or culled
// otherwise, is off by tens of levels over most of the picture.
async function scene(browser, url, nativePng) {
  const native = decodePng(fs.readFileSync(nativePng));
  const page = await browser.newPage(native.width, native.height, 1);
  await openSaver(page, url);
  const { later } = await framesCountUp(page);
  if (!check('frames are drawn', later, 'window.velorin.frames does not count up')) return;
  const shot = await canvasShot(page);
  const { width: w, height: h } = native;
  if (!check('the canvas is the native picture\'s size', shot.width === w && shot.height === h,
    `canvas ${shot.width}x${shot.height}, native ${w}x${h}`)) return;
  const near = (i, j) => Math.max(...[0, 1, 2].map((k) => Math.abs(shot.data[i + k] - native.data[j + k]))) <= 2;
  let sum = 0, agree = 0;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      for (let k = 0; k < 3; k++) sum += Math.abs(shot.data[i + k] - native.data[i + k]);
      let found = false;
      for (let dy = -1; dy <= 1 && !found; dy++) {
        for (let dx = -1; dx <= 1 && !found; dx++) {
          const xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h) found = near(i, (yy * w + xx) * 4);
        }
      }
      if (found) agree++;
    }
  }
  const share = agree / (w * h);
  const mean = sum / (w * h * 3);
  note(`the page against the native renderer: ${(share * 100).toFixed(3)} % of pixels agree, mean difference ${mean.toFixed(3)} levels`);
  check('99.5 % of pixels agree with the native picture', share >= 0.995, `${(share * 100).toFixed(3)} %`);
  check('mean difference from the native picture below half a level', mean < 0.5, `${mean.toFixed(3)} levels`);
  noProblems(page);
}

// The controls as the settings table makes them (caption, range, default;
// the table on stdin: OPTION LABEL LOW HIGH DEFAULT, '*' for a default that
// a random start replaces), nothing fetched from anywhere but the page's
// own folder, and the full-screen button clicked with the mouse.
async function controls(browser, url) {
  const want = fs.readFileSync(0, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'))
    .map((l) => l.split(/\s+/));
  const page = await browser.newPage(1000, 700);
  await openSaver(page, url);
  const got = await page.evaluate(`(() => {
    const o = {};
    for (const input of document.querySelectorAll('#controls input')) {
      const label = document.querySelector('label[for="' + input.id + '"]');
      o[input.id] = { label: label ? label.textContent : null, type: input.type, min: input.min, max: input.max,
                      value: input.type === 'checkbox' ? (input.checked ? '1' : '0') : input.value };
    }
    return o;
  })()`);
  check('one control per setting', Object.keys(got).join() === want.map((w) => w[0]).join(),
    `controls ${Object.keys(got).join()}`);
  for (const [option, label, low, high, value] of want) {
    const c = got[option];
    const bad = [];
    if (!c) bad.push('missing');
    else {
      if (c.label !== label) bad.push(`caption '${c.label}'`);
      if (low === '0' && high === '1' && option === 'random') {
        if (c.type !== 'checkbox') bad.push(`a ${c.type}, not a check box`);
      } else if (c.type !== 'range' || c.min !== low || c.max !== high) {
        bad.push(`${c.type} ${c.min}..${c.max}`);
      }
      if (value !== '*' && c.value !== value) bad.push(`shows ${c.value}`);
    }
    check(`${option}: '${label}', ${low}..${high}, ${value === '*' ? 'drawn at random' : value}`, bad.length === 0, bad.join('; '));
  }
  const origin = new URL(url);
  const folder = origin.href.slice(0, origin.href.lastIndexOf('/') + 1);
  const foreign = page.requests.filter((r) => !r.startsWith(folder) && !r.startsWith('data:'));
  check('nothing fetched from outside the page\'s folder', page.requests.length > 0 && foreign.length === 0,
    foreign.length ? foreign.slice(0, 3).join(' ') : 'no request seen at all');
  const button = await page.evaluate(`(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, text: document.getElementById('fullscreen').textContent }; })()`);
  await page.mouse('mouseMoved', button.x, button.y, { button: 'none', buttons: 0 });
  await page.click(button.x, button.y);
  const full = await poll(() => page.evaluate('document.fullscreenElement !== null'), 5000, 100);
  check('the full-screen button fills the screen', full, 'document.fullscreenElement stayed null');
  if (full) {
    const text = await poll(async () => {
      const t = await page.evaluate(`document.getElementById('fullscreen').textContent`);
      return t !== button.text ? t : '';
    }, 5000, 100);
    check('the button then offers to leave', text, `it still reads '${button.text}'`);
    await page.click(button.x, button.y);
    const left = await poll(() => page.evaluate('document.fullscreenElement === null'), 5000, 100);
    check('a second click leaves full screen', left, 'document.fullscreenElement stayed set');
  }
  const f = await frames(page);
  check('frames still drawn', await poll(async () => (await frames(page)) > f, 10000, 100), 'window.velorin.frames stopped');
  noProblems(page);
}

// ------------------------------------------------------------ main
const scenarios = { moving, slider, settings: settingsCases, grid, scene, controls };
const run = scenarios[scenario];
if (!run) {
  console.error(`probe: unknown scenario '${scenario}'`);
  process.exit(2);
}
let browser;
let status = 0;
try {
  browser = await launch({ workDir });
  await run(browser, ...args);
} catch (e) {
  fail(`${scenario}: runs to the end`, e.stack || e.message);
  status = 1;
} finally {
  if (browser) await browser.close();
}
process.exit(status);
