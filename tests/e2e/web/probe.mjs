// The browser side of the web suite: opens the page in headless chromium and
// checks one behaviour, printing one line per check:
//   ok<TAB>NAME            passed
//   fail<TAB>NAME<TAB>WHY  failed
//   note<TAB>TEXT          for the log
// Any console error or exception the page shows fails the scenario's
// "no console error" check (and is collected for the suite's own check).
// The exit status is 0 when the scenario ran to its end, whatever its
// checks said; the suite fails a probe that exits otherwise.
//
//   node probe.mjs WORKDIR moving URL
//   node probe.mjs WORKDIR slider URL
//   node probe.mjs WORKDIR settings BASE_URL   (cases on stdin, see run)
//   node probe.mjs WORKDIR grid URL
//   node probe.mjs WORKDIR scene URL NATIVE.png
//   node probe.mjs WORKDIR controls URL        (the table on stdin, see run)
//   node probe.mjs WORKDIR context URL
//   node probe.mjs WORKDIR pace URL
//   node probe.mjs WORKDIR address URL
//   node probe.mjs WORKDIR failures URL FILE_URL
//   node probe.mjs WORKDIR nowebgl URL
//   node probe.mjs WORKDIR fullscreen URL
//   node probe.mjs WORKDIR access URL
//
// "The picture moves" and "the picture is still" are judged as every suite
// judges them: fresh grabs of the canvas into emptied files, compared by
// tests/e2e/tools/pictures-differ; a grab that fails fails the check; moves
// polls to a deadline; still first waits for two frames to be counted.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, poll, sleep } from './cdp.mjs';
import { decodePng, distinctColors } from './png.mjs';

const [workDir, scenario, ...args] = process.argv.slice(2);
const OPTIONS = ['speed', 'effects', 'fractal', 'detail', 'color', 'random'];
const PICTURES_DIFFER = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tools', 'pictures-differ');
// A moving picture is grabbed every 0.5 s until two grabs differ; a page on
// a busy machine gets this long.
const MOVE_DEADLINE_MS = 20000;
const READY_DEADLINE_MS = 45000;
const FRAMES_DEADLINE_MS = 15000;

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

async function openPage(page, url) {
  await page.navigate(url);
}

async function openSaver(page, url) {
  await openPage(page, url);
  const ready = await poll(() => page.evaluate('!!(window.velorin && window.velorin.ready === true)'), READY_DEADLINE_MS, 200);
  if (!ready) throw new Error(`window.velorin.ready did not become true within ${READY_DEADLINE_MS / 1000} s at ${url}`);
}

// The canvas alone, as a PNG: the panel is hidden while it is grabbed (by
// its style property, which the page's content policy allows), so that the
// controls over it count neither as picture nor as change.
async function canvasPng(page) {
  const rect = await page.evaluate(`(() => {
    document.getElementById('panel').style.setProperty('visibility', 'hidden', 'important');
    const r = document.getElementById('saver').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  })()`);
  // Two animation frames: the hidden panel is composited away.
  await page.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  try {
    return await page.screenshot(rect);
  } finally {
    await page.evaluate(`document.getElementById('panel').style.removeProperty('visibility')`);
  }
}

async function canvasShot(page) {
  return decodePng(await canvasPng(page));
}

// ------------------------------------------------------------ the judge
// A fresh grab into FILE: emptied first, so a failed grab cannot leave an
// older picture there; throws when the grab failed or wrote nothing.
let grabCount = 0;
async function freshGrab(page, file) {
  fs.writeFileSync(file, '');
  const png = await canvasPng(page);
  fs.writeFileSync(file, png);
  if (fs.statSync(file).size === 0) throw new Error(`the grab into ${file} is empty`);
  grabCount += 1;
}
function grabFile(tag) {
  return path.join(workDir, `grab-${tag}.png`);
}
// Whether two picture files differ, by the shared judge's command; throws
// with its message when it cannot tell (a file missing, empty, unreadable).
function differ(a, b) {
  const r = spawnSync(PICTURES_DIFFER, [a, b], { encoding: 'utf8' });
  if (r.status === 0) return true;
  if (r.status === 1) return false;
  throw new Error(`pictures-differ ${a} ${b}: status ${r.status}: ${(r.stderr || String(r.error)).trim()}`);
}

// The picture moves: fresh grabs 0.5 s apart until two differ, polled to
// the deadline. { good, why }.
async function judgeMoves(page, deadlineMs = MOVE_DEADLINE_MS) {
  const a = grabFile('a'), b = grabFile('b');
  const deadline = Date.now() + deadlineMs;
  try {
    for (;;) {
      await freshGrab(page, a);
      await sleep(500);
      await freshGrab(page, b);
      if (differ(a, b)) return { good: true, why: '' };
      if (Date.now() >= deadline) return { good: false, why: `fresh grabs 0.5 s apart stayed equal for ${deadlineMs / 1000} s` };
    }
  } catch (e) {
    return { good: false, why: e.message };
  }
}

// The picture differs from the picture in FILE (grabbed before an action),
// polled to the deadline.
async function judgeChangedFrom(page, file, deadlineMs = MOVE_DEADLINE_MS) {
  const b = grabFile('after');
  const deadline = Date.now() + deadlineMs;
  try {
    for (;;) {
      await freshGrab(page, b);
      if (differ(file, b)) return { good: true, why: '' };
      if (Date.now() >= deadline) return { good: false, why: `the picture stayed as before for ${deadlineMs / 1000} s` };
      await sleep(300);
    }
  } catch (e) {
    return { good: false, why: e.message };
  }
}

// The picture is still. With counted frames: once two frames are counted
// after the call (the action had time to show), a grab; two frames more,
// another; equal. Without (nothing should be drawn at all, e.g. paused):
// a grab, WAIT_MS, another, and the frame count must not have moved.
// { good, why }; the first grab is left in grab-still-a.png.
async function judgeStill(page, { counted = true, waitMs = 1500 } = {}) {
  const a = grabFile('still-a'), b = grabFile('still-b');
  try {
    if (counted) {
      const start = await frames(page);
      if (!Number.isInteger(start)) return { good: false, why: `the frame count is ${start}` };
      if (!(await framesReach(page, start + 2))) return { good: false, why: 'fewer than 2 frames were counted' };
      await freshGrab(page, a);
      const mid = await frames(page);
      if (!(await framesReach(page, mid + 2))) return { good: false, why: 'fewer than 2 frames were counted between the grabs' };
      await freshGrab(page, b);
    } else {
      const start = await frames(page);
      await freshGrab(page, a);
      await sleep(waitMs);
      await freshGrab(page, b);
      const end = await frames(page);
      if (end !== start) return { good: false, why: `${end - start} frames were computed` };
    }
    return differ(a, b) ? { good: false, why: 'two fresh grabs differ' } : { good: true, why: '' };
  } catch (e) {
    return { good: false, why: e.message };
  }
}

async function frames(page) {
  return page.evaluate('window.velorin.frames');
}

async function framesReach(page, n, deadlineMs = FRAMES_DEADLINE_MS) {
  return poll(async () => (await frames(page)) >= n, deadlineMs, 100);
}

async function framesCountUp(page) {
  const first = await frames(page);
  const later = await poll(async () => {
    const f = await frames(page);
    return f >= first + 3 ? f : 0;
  }, FRAMES_DEADLINE_MS, 100);
  return { first, later };
}

function noProblems(page, name = 'no console error') {
  check(name, page.problems.length === 0, page.problems.slice(0, 5).join(' | '));
}

// The status line's text, once it has some (or '' at the deadline).
async function statusText(page, pattern, deadlineMs = READY_DEADLINE_MS) {
  let text = '';
  await poll(async () => {
    text = await page.evaluate(`(document.getElementById('status') || {}).textContent || ''`);
    return pattern.test(text);
  }, deadlineMs, 200);
  return text;
}

// Whether an element is shown (in the layout and not hidden).
function shown(page, selector) {
  return page.evaluate(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
    return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'; })()`);
}

// ------------------------------------------------------------ scenarios
// Every violation of the page's content policy, from the first script on.
const WATCH_POLICY = `window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));`;

async function moving(browser, url) {
  const page = await browser.newPage(800, 600);
  await page.addScript(WATCH_POLICY);
  await openSaver(page, url);
  const { first, later } = await framesCountUp(page);
  check('frames are drawn', later, `window.velorin.frames stayed at ${await frames(page)} (from ${first})`);
  const shot = await canvasShot(page);
  const colours = distinctColors(shot);
  // A field of lit triangles in a colour mode: hundreds of colours at least.
  check('the picture is not uniform', colours >= 100, `${colours} distinct colours in the canvas`);
  check('the canvas covers the window', shot.width === 800 && shot.height === 600, `canvas grabbed at ${shot.width}x${shot.height}`);
  const moves = await judgeMoves(page);
  check('the picture moves', moves.good, moves.why);
  // The content policy: in force (an inline script is refused and
  // reported), and nothing the page itself does breaks it.
  const violations = await page.evaluate('window.__violations.slice()');
  check('no content policy violation', violations.length === 0, violations.slice(0, 3).join(' | '));
  const policy = await page.evaluate(`(document.querySelector('meta[http-equiv="Content-Security-Policy"]') || {}).content || ''`);
  check('the page states its content policy', /default-src 'none'/.test(policy) && /script-src 'self' 'wasm-unsafe-eval'/.test(policy),
    `the policy is '${policy}'`);
  page.tolerated.push(/inline script/i);
  const ran = await page.evaluate(`(() => { const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true'; document.body.append(s); s.remove(); return window.__inlineRan === true; })()`);
  const reported = await poll(() => page.evaluate('window.__violations.length > 0'), 5000, 100);
  check('the policy refuses an inline script', !ran && reported, `ran: ${ran}, reported: ${reported}`);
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
  const still = await judgeStill(page);
  if (!check('speed 0 stands still', still.good, still.why)) return;
  const before = grabFile('before');
  fs.copyFileSync(grabFile('still-a'), before);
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
  const changed = await judgeChangedFrom(page, before);
  check('the picture changes', changed.good, changed.why);
  noProblems(page);
}

// The page's elements as tag#id, in order: what the markup and the controls
// made, so that an address cannot add one.
const ELEMENTS = `Array.from(document.querySelectorAll('*'), (e) => e.tagName + (e.id ? '#' + e.id : '')).join(' ')`;

// Cases from stdin, one a line: QUERY MOTION EXPECTED... where EXPECTED are
// the six settings in the address's order, '*' for "any value in range" (the
// pattern a random start draws); MOTION is "moves" or "still".
async function settingsCases(browser, base) {
  const lines = fs.readFileSync(0, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
  const page = await browser.newPage(800, 600);
  let elements = null;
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
    // The same elements on every address: the first case's are the markup's
    // and the controls'.
    const now = await page.evaluate(ELEMENTS);
    if (elements === null) elements = now;
    check(`${name}: no element added`, now === elements, `elements '${now}', expected '${elements}'`);
    if (motion === 'moves') {
      const moves = await judgeMoves(page);
      check(`${name}: the picture moves`, moves.good, moves.why);
    } else {
      const still = await judgeStill(page);
      check(`${name}: the picture is still`, still.good, still.why);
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
// The page draws at most at this pixel ratio.
const MAX_RATIO = 2;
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
  // in the same page: a ratio change alone, a resize with a ratio change, a
  // resize at that ratio, a ratio alone again (a fraction), a ratio above
  // the page's cap, and a size that meets the grid's caps.
  const steps = [
    [800, 600, 1],
    [800, 600, 2],
    [1000, 700, 1],
    [640, 900, 2],
    [640, 900, 1.5],
    [1280, 520, 3],
    [1920, 1080, 2],
  ];
  for (const [w, h, dpr] of steps) {
    const name = `${w}x${h} CSS px at ratio ${dpr}`;
    if (w !== 800 || h !== 600 || dpr !== 1) await page.setMetrics(w, h, dpr);
    const ratio = Math.min(dpr, MAX_RATIO);
    const expectSize = { width: Math.round(w * ratio), height: Math.round(h * ratio) };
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
    const view = await page.evaluate(`(() => { const gl = document.getElementById('saver').getContext('webgl');
      return [...gl.getParameter(gl.VIEWPORT), gl.drawingBufferWidth, gl.drawingBufferHeight].join(); })()`);
    const [, , vw, vh, bw, bh] = view.split(',').map(Number);
    check(`${name}: the viewport is the drawing buffer`, vw === bw && vh === bh && bw > 0, `viewport and buffer ${view}`);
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

// A lost WebGL context (WEBGL_lose_context): the page says so and computes
// no frame while it is lost; given back, the same session moves again.
async function context(browser, url) {
  const page = await browser.newPage(800, 600);
  await openSaver(page, url);
  const before = await page.evaluate('JSON.stringify([window.velorin.settings(), window.velorin.grid()])');
  const moves = await judgeMoves(page);
  if (!check('the picture moves before', moves.good, moves.why)) return;
  await page.evaluate(`window.__lose = document.getElementById('saver').getContext('webgl').getExtension('WEBGL_lose_context');
    window.__lose.loseContext()`);
  const said = await statusText(page, /WebGL away/, 10000);
  check('a lost context is said in the status line', /WebGL away/.test(said), `the status line reads '${said}'`);
  const lost = await poll(() => page.evaluate('window.velorin.state().lost'), 10000, 100);
  check('the page knows the context is lost', lost, 'state().lost stayed false');
  const f = await frames(page);
  await sleep(1500);
  const g = await frames(page);
  check('no frame computed while lost', g === f, `${g - f} frames computed in 1.5 s`);
  await page.evaluate('window.__lose.restoreContext()');
  const back = await poll(async () => !(await page.evaluate('window.velorin.state().lost')), 10000, 100);
  check('the context comes back', back, 'state().lost stayed true');
  const cleared = await statusText(page, /^$/, 10000);
  check('the status line is cleared', cleared === '', `the status line reads '${cleared}'`);
  const again = await judgeMoves(page);
  check('the picture moves again', again.good, again.why);
  const after = await page.evaluate('JSON.stringify([window.velorin.settings(), window.velorin.grid()])');
  check('the session is kept', after === before, `${after}, before ${before}`);
  const colours = distinctColors(await canvasShot(page));
  check('the restored picture is not uniform', colours >= 100, `${colours} distinct colours`);
  noProblems(page);
}

// The pace on any screen, with the page's animation frames driven by an
// injected clock: over 3 simulated seconds of 60, 75 and 144 Hz frame
// callbacks the page computes 100 frames (one per 30 ms), give or take
// one; after a 5 s gap (a hidden tab) it does not catch up.
const MANUAL_FRAMES = `(() => {
  const queue = [];
  let id = 0;
  window.requestAnimationFrame = (cb) => { queue.push(cb); return ++id; };
  window.__frameAt = (t) => { for (const cb of queue.splice(0)) cb(t); };
})();`;

async function pace(browser, url) {
  const page = await browser.newPage(400, 300);
  await page.addScript(MANUAL_FRAMES);
  await openPage(page, url);
  const started = await poll(() => page.evaluate('!!window.velorin'), READY_DEADLINE_MS, 200);
  if (!check('the page starts', started, 'window.velorin never appeared')) return;
  const counts = await page.evaluate(`(() => {
    let t = 1000;
    window.__frameAt(t);
    const out = {};
    for (const hz of [60, 75, 144]) {
      const f = window.velorin.frames;
      for (let k = 0; k < 3 * hz; k++) { t += 1000 / hz; window.__frameAt(t); }
      out[hz] = window.velorin.frames - f;
    }
    t += 5000;
    const f = window.velorin.frames;
    for (let k = 0; k < 60; k++) { t += 1000 / 60; window.__frameAt(t); }
    out.afterGap = window.velorin.frames - f;
    return out;
  })()`);
  note(`frames over 3 simulated seconds: ${JSON.stringify(counts)}`);
  for (const hz of [60, 75, 144]) {
    check(`${hz} Hz: 100 frames in 3 s`, Math.abs(counts[hz] - 100) <= 1, `${counts[hz]} frames`);
  }
  check('after a 5 s gap: 33 frames in the next second, no catching up', Math.abs(counts.afterGap - 1000 / 30) <= 1.5,
    `${counts.afterGap} frames`);
  noProblems(page);
}

// 500 rapid changes of a slider, as a held arrow key makes them (an input
// and a change each): no exception, and the address, once the controls
// rest, holds what the controls show.
async function address(browser, url) {
  const page = await browser.newPage(1000, 700);
  await openSaver(page, url);
  const thrown = await page.evaluate(`(() => {
    const s = document.getElementById('fractal');
    try {
      for (let i = 0; i < 500; i++) {
        s.value = String(1 + (i * 7) % 30);
        s.dispatchEvent(new Event('input', { bubbles: true }));
        s.dispatchEvent(new Event('change', { bubbles: true }));
      }
      s.value = '17';
      s.dispatchEvent(new Event('input', { bubbles: true }));
      s.dispatchEvent(new Event('change', { bubbles: true }));
      return '';
    } catch (e) { return String(e); }
  })()`);
  check('500 rapid changes throw nothing', thrown === '', thrown);
  let last = '';
  const settled = await poll(async () => {
    last = await page.evaluate(`JSON.stringify([location.search, window.velorin.settings()])`);
    const [search, s] = JSON.parse(last);
    return s.fractal === 17 && search === `?${settingsText(s)}`;
  }, 10000, 200);
  check('the address then holds the controls\' settings', settled, `address and settings ${last}`);
  // Time for any late write to land: the address must not change again.
  await sleep(1500);
  const later = await page.evaluate(`JSON.stringify([location.search, window.velorin.settings()])`);
  check('the address stays as the controls are', later === last, `${later}, before ${last}`);
  noProblems(page);
}

// What the page says when it cannot draw: each case its own browser or
// page. The controls go, the download links stay, and no exception.
async function failureCase(page, url, name, pattern) {
  await openPage(page, url);
  const said = await statusText(page, pattern);
  check(`${name}: says so`, pattern.test(said), `the status line reads '${said}'`);
  const error = await page.evaluate(`document.getElementById('status').className`);
  check(`${name}: as an error`, error === 'error', `the status line's class is '${error}'`);
  const controls = await page.evaluate(`document.querySelectorAll('#controls input').length`);
  const visible = await shown(page, '#controls input') || await shown(page, '#pause') || await shown(page, '#fullscreen');
  check(`${name}: no control shown`, !visible, `${controls} inputs; a control or button is shown`);
  const links = await page.evaluate(`Array.from(document.querySelectorAll('#downloads a[data-file]')).filter((a) => a.getClientRects().length > 0).length`);
  check(`${name}: the download links stay`, links === 4, `${links} download links shown`);
  check(`${name}: no frame computed`, await page.evaluate('!window.velorin || window.velorin.frames === 0'), 'frames were counted');
  check(`${name}: no console error`, page.problems.length === 0, page.problems.slice(0, 3).join(' | '));
}

// FILE_URL: the page from file://, for the long address (a server may
// refuse a request line that long; a browser opens it from a file).
async function failures(browser, url, fileUrl) {
  // A shader the browser's WebGL refuses to compile.
  const broken = await browser.newPage(800, 600);
  await broken.addScript(`(() => {
    const source = WebGLRenderingContext.prototype.shaderSource;
    WebGLRenderingContext.prototype.shaderSource = function (shader, text) {
      return source.call(this, shader, text + '\\nthis does not compile;\\n');
    };
  })();`);
  await failureCase(broken, url, 'a shader that fails', /could not build the saver's shaders/);
  // A fault inside start(), after the module loaded.
  const throws = await browser.newPage(800, 600);
  await throws.addScript(`HTMLFormElement.prototype.append = function () { throw new Error('made to fail'); };`);
  await failureCase(throws, url, 'a fault while starting', /could not start: made to fail/);
  // An address query of 100,000 characters: ignored, with a note. (A million
  // keeps headless chromium's document loading for minutes, page or not.)
  const long = await browser.newPage(800, 600);
  await openSaver(long, `${fileUrl}?random=0&fractal=5&speed=${'7'.repeat(100000)}`);
  const said = await statusText(long, /ignored/, 5000);
  check('a 100,000-character address: a note says it was ignored', /ignored/.test(said), `the status line reads '${said}'`);
  const s = await long.evaluate('window.velorin.settings()');
  check('a 100,000-character address: the settings are the defaults', s.random === 1 && s.speed === 50, JSON.stringify(s));
  const search = await long.evaluate('location.search');
  check('a 100,000-character address: the address is rewritten', search.length < 200 && search === `?${settingsText(s)}`,
    `${search.length} characters: ${search.slice(0, 80)}`);
  const moves = await judgeMoves(long);
  check('a 100,000-character address: the picture moves', moves.good, moves.why);
  check('a 100,000-character address: no console error', long.problems.length === 0, long.problems.slice(0, 3).join(' | '));
}

// A browser with WebGL switched off.
async function noWebgl(browser, url) {
  const page = await browser.newPage(800, 600);
  const has = await page.evaluate(`!!document.createElement('canvas').getContext('webgl')`);
  if (!check('the browser has no WebGL', !has, 'getContext(\'webgl\') gave a context')) return;
  await failureCase(page, url, 'no WebGL', /no WebGL/);
}

// Full screen: the panel hides from the picture, and shows when a control
// in it takes the keyboard's focus; that control changes by keyboard. A
// browser without full screen gets no button.
async function fullscreenScenario(browser, url) {
  const page = await browser.newPage(1000, 700);
  await openSaver(page, url);
  const button = await page.evaluate(`(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  await page.click(button.x, button.y);
  const full = await poll(() => page.evaluate('document.fullscreenElement !== null'), 5000, 100);
  if (!check('full screen', full, 'document.fullscreenElement stayed null')) return;
  // The pointer away over the picture, the focus out of the panel.
  await page.mouse('mouseMoved', 990, 690, { button: 'none', buttons: 0 });
  await page.click(990, 690);
  const opacity = () => page.evaluate(`getComputedStyle(document.getElementById('panel')).opacity`);
  const hidden = await poll(async () => (await opacity()) === '0', 5000, 100);
  check('the panel keeps out of the picture', hidden, `opacity ${await opacity()}`);
  // Keyboard only: Tab until the speed slider has the focus.
  let focused = '';
  for (let k = 0; k < 12 && focused !== 'speed'; k++) {
    await page.key('Tab', 'Tab', 9);
    focused = await page.evaluate('document.activeElement && document.activeElement.id');
  }
  if (!check('Tab reaches the speed slider', focused === 'speed', `the focus is on '${focused}'`)) return;
  const showing = await poll(async () => (await opacity()) === '1', 5000, 100);
  check('a focused control shows the panel', showing, `opacity ${await opacity()}`);
  const speed = await page.evaluate('window.velorin.settings().speed');
  await page.key('ArrowRight', 'ArrowRight', 39);
  const changed = await poll(async () => (await page.evaluate('window.velorin.settings().speed')) === speed + 1, 5000, 100);
  check('the arrow key changes the focused slider', changed, `speed ${await page.evaluate('window.velorin.settings().speed')}, from ${speed}`);
  await page.key('Escape', 'Escape', 27);
  await page.evaluate('document.fullscreenElement && document.exitFullscreen()');
  noProblems(page);

  // A touch screen has no hover to bring a hidden panel back: there the
  // panel stays in full screen, so no tap lands on a control nobody sees.
  const touch = await browser.newPage(1000, 700);
  await touch.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await openSaver(touch, url);
  await touch.tap(button.x, button.y);
  if (check('touch: full screen', await poll(() => touch.evaluate('document.fullscreenElement !== null'), 5000, 100), 'not full screen')) {
    await touch.tap(990, 690);
    await sleep(1000);
    const o = await touch.evaluate(`getComputedStyle(document.getElementById('panel')).opacity`);
    check('touch: the panel stays in full screen', o === '1', `opacity ${o}`);
    await touch.evaluate('document.exitFullscreen()');
  }
  noProblems(touch, 'touch: no console error');

  const without = await browser.newPage(1000, 700);
  await without.addScript(`Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });`);
  await openSaver(without, url);
  check('no full screen: no button', !(await shown(without, '#fullscreen')), 'the full-screen button is shown');
  noProblems(without, 'no full screen: no console error');
}

// Loading, reduced motion, pause, the page read aloud, and a phone.
async function access(browser, url) {
  const page = await browser.newPage(1000, 700);
  await page.addScript(`document.addEventListener('DOMContentLoaded', () => {
    window.__loadingText = (document.getElementById('status') || {}).textContent; });`);
  await openSaver(page, url);
  const loading = await page.evaluate('window.__loadingText');
  check('a loading state while the module starts', /Loading/.test(loading || ''), `the status line read '${loading}'`);
  const aria = await page.evaluate(`(() => { const s = document.getElementById('status'), c = document.getElementById('saver');
    return { live: s.getAttribute('aria-live'), role: s.getAttribute('role'), canvasRole: c.getAttribute('role'),
             label: c.getAttribute('aria-label') || '', text: s.textContent }; })()`);
  check('the status line is a live region', aria.live === 'polite' && aria.role === 'status', JSON.stringify(aria));
  check('the canvas has a label', aria.canvasRole === 'img' && aria.label.length > 10, JSON.stringify(aria));
  check('the loading state ends', aria.text === '', `the status line reads '${aria.text}'`);

  // Keyboard only: Space pauses and plays; the button by Tab and Enter.
  const state = () => page.evaluate('window.velorin.state().paused');
  await page.key(' ', 'Space', 32, ' ');
  check('Space pauses', await poll(state, 5000, 100), 'state().paused stayed false');
  const still = await judgeStill(page, { counted: false });
  check('paused: the picture is still and no frame is computed', still.good, still.why);
  await page.key(' ', 'Space', 32, ' ');
  check('Space plays again', await poll(async () => !(await state()), 5000, 100), 'state().paused stayed true');
  const moves = await judgeMoves(page);
  check('playing: the picture moves', moves.good, moves.why);
  let focused = '';
  for (let k = 0; k < 14 && focused !== 'pause'; k++) {
    await page.key('Tab', 'Tab', 9);
    focused = await page.evaluate('document.activeElement && document.activeElement.id');
  }
  if (check('Tab reaches the pause button', focused === 'pause', `the focus is on '${focused}'`)) {
    await page.key('Enter', 'Enter', 13, '\r');
    check('Enter on the button pauses', await poll(state, 5000, 100), 'state().paused stayed false');
    const label = await page.evaluate(`[document.getElementById('pause').textContent, document.getElementById('pause').getAttribute('aria-pressed')].join()`);
    check('the button then offers Play', label === 'Play,true', `the button reads ${label}`);
  }
  noProblems(page);

  // Reduced motion: the page starts paused, showing its first frame, with a
  // Play button that starts it.
  const calm = await browser.newPage(1000, 700);
  await calm.emulateMedia([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await openSaver(calm, url);
  const label = await calm.evaluate(`document.getElementById('pause').textContent`);
  check('reduced motion: starts paused with a Play button', label === 'Play' && (await shown(calm, '#pause')), `the button reads '${label}'`);
  const colours = distinctColors(await canvasShot(calm));
  check('reduced motion: the first frame is shown', colours >= 100, `${colours} distinct colours`);
  const calmStill = await judgeStill(calm, { counted: false });
  check('reduced motion: the picture is still', calmStill.good, calmStill.why);
  const b = await calm.evaluate(`(() => { const r = document.getElementById('pause').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  await calm.click(b.x, b.y);
  const calmMoves = await judgeMoves(calm);
  check('reduced motion: Play starts the picture', calmMoves.good, calmMoves.why);
  noProblems(calm, 'reduced motion: no console error');

  // A phone: 390x844 CSS pixels at ratio 3, touch. The canvas fills the
  // screen at the capped ratio, the panel starts folded, and a tap unfolds
  // it within the screen.
  const phone = await browser.newPage(390, 844);
  await phone.setMetrics(390, 844, 3, true);
  await phone.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await openSaver(phone, url);
  const box = (sel) => phone.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(sel)}).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; })()`);
  const canvasBox = await box('#saver');
  check('phone: the canvas fills the screen', canvasBox.left === 0 && canvasBox.top === 0 && canvasBox.width === 390 && canvasBox.height === 844,
    JSON.stringify(canvasBox));
  const size = await phone.evaluate('JSON.stringify(window.velorin.canvasSize())');
  check('phone: the canvas at ratio 2, the cap', size === JSON.stringify({ width: 780, height: 1688 }), size);
  const folded = await box('#panel');
  check('phone: the panel starts folded', folded.height < 120 && !(await shown(phone, '#controls')), JSON.stringify(folded));
  const fold = await box('#fold');
  await phone.tap(fold.left + fold.width / 2, fold.top + fold.height / 2);
  const open = await poll(() => shown(phone, '#controls'), 5000, 100);
  check('phone: a tap unfolds the panel', open, 'the controls stay hidden');
  const panel = await box('#panel');
  const slider = await box('#speed');
  check('phone: the panel fits the screen', panel.left >= 0 && panel.right <= 390 && panel.bottom <= 844 &&
    slider.left >= 0 && slider.right <= 390, `panel ${JSON.stringify(panel)}, slider ${JSON.stringify(slider)}`);
  const f = await frames(phone);
  check('phone: frames drawn', await poll(async () => (await frames(phone)) > f, FRAMES_DEADLINE_MS, 100), 'frames stopped');
  noProblems(phone, 'phone: no console error');
}

// ------------------------------------------------------------ main
const scenarios = {
  moving, slider, settings: settingsCases, grid, scene, controls, context, pace, address, failures,
  nowebgl: noWebgl, fullscreen: fullscreenScenario, access,
};
// Flags a scenario's browser needs beyond the usual.
const FLAGS = { nowebgl: ['--disable-webgl', '--disable-3d-apis'] };
const run = scenarios[scenario];
if (!run) {
  console.error(`probe: unknown scenario '${scenario}'`);
  process.exit(2);
}
let browser;
let status = 0;
try {
  browser = await launch({ workDir, extraArgs: FLAGS[scenario] || [] });
  await run(browser, ...args);
} catch (e) {
  fail(`${scenario}: runs to the end`, e.stack || e.message);
  status = 1;
} finally {
  if (browser) await browser.close();
}
note(`${grabCount} fresh grabs judged`);
process.exit(status);
