// A small driver for Debian's chromium over its DevTools protocol, with no
// packages: the browser runs headless with software WebGL (SwiftShader) and
// speaks the protocol on fds 3 (commands in) and 4 (answers and events out),
// one JSON message per NUL-terminated record.
//
//   const browser = await launch({ workDir });   (extraArgs: more flags)
//   const page = await browser.newPage(800, 600);
//   await page.navigate(url);
//   ...
//   await browser.close();
//
// The browser runs in a process group of its own whose id is appended to
// WORKDIR/chromium.pgids, so the suite can find and end whatever a crashed
// driver left behind. Every console error, uncaught exception and error
// log entry a page shows is collected in page.problems and appended to
// WORKDIR/console-problems.txt.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const CHROMIUM = process.env.VELORIN_CHROMIUM || '/usr/bin/chromium';

// Every protocol command gets an answer within this long, or fails: a
// browser that hangs cannot hang the scenario. Grabs of a large canvas
// under SwiftShader on a busy machine get longer.
const COMMAND_MS = 30000;
const SLOW_COMMAND_MS = 90000;

export async function launch({ workDir, timeoutMs = 30000, extraArgs = [] }) {
  const profile = fs.mkdtempSync(path.join(workDir, 'profile.'));
  const args = [
    '--headless=new',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    `--user-data-dir=${profile}`,
    '--remote-debugging-pipe',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-extensions',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--mute-audio',
    '--hide-scrollbars',
    // A page in a background tab or an occluded window would otherwise get
    // its requestAnimationFrame slowed or stopped.
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    ...extraArgs,
    'about:blank',
  ];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const log = fs.openSync(path.join(workDir, 'chromium.log'), 'a');
  const child = spawn(CHROMIUM, args, {
    stdio: ['ignore', log, log, 'pipe', 'pipe'],
    detached: true,
  });
  fs.closeSync(log);
  fs.appendFileSync(path.join(workDir, 'chromium.pgids'), `${child.pid}\n`);
  const browser = new Browser(child, workDir);
  await browser.waitReady(timeoutMs);
  return browser;
}

class Browser {
  constructor(child, workDir) {
    this.child = child;
    this.workDir = workDir;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.exited = false;
    this.buffer = Buffer.alloc(0);
    this.exitPromise = new Promise((resolve) => {
      child.on('exit', () => {
        this.exited = true;
        for (const { reject } of this.pending.values()) reject(new Error('chromium exited'));
        this.pending.clear();
        resolve();
      });
    });
    this.out = child.stdio[3];
    this.out.on('error', () => {});
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined) {
        const waiter = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (!waiter) continue;
        if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
        else waiter.resolve(message.result);
      } else {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined, timeoutMs = COMMAND_MS) {
    if (this.exited) return Promise.reject(new Error('chromium exited'));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    const answer = new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.out.write(`${JSON.stringify(message)}\0`);
    });
    return withTimeout(answer, timeoutMs, method).finally(() => this.pending.delete(id));
  }

  async waitReady(timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        await withTimeout(this.send('Browser.getVersion'), 2000, 'Browser.getVersion');
        return;
      } catch (e) {
        if (this.exited || Date.now() > deadline) throw new Error(`chromium did not start: ${e.message}`);
        await sleep(200);
      }
    }
  }

  async newPage(width = 800, height = 600, deviceScaleFactor = 1) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.start(width, height, deviceScaleFactor);
    return page;
  }

  async close() {
    if (!this.exited) {
      this.send('Browser.close').catch(() => {});
      await Promise.race([this.exitPromise, sleep(5000)]);
    }
    if (!this.exited) {
      try {
        process.kill(-this.child.pid, 'SIGKILL');
      } catch {}
      await Promise.race([this.exitPromise, sleep(2000)]);
    }
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.problems = [];
    this.tolerated = [];
    this.provoked = [];
    this.dialogs = [];
    this.requests = [];  // the address of every request the page made
    this.loadWaiters = [];
    browser.listeners.add((message) => {
      if (message.sessionId === sessionId) this.event(message.method, message.params);
    });
  }

  send(method, params = {}, timeoutMs = COMMAND_MS) {
    return this.browser.send(method, params, this.sessionId, timeoutMs);
  }

  // A problem a scenario provokes on purpose (a control of the collector)
  // matches one of page.tolerated and is kept in page.provoked instead.
  problem(text) {
    if (this.tolerated.some((r) => r.test(text))) {
      this.provoked.push(text);
      return;
    }
    this.problems.push(text);
    fs.appendFileSync(path.join(this.browser.workDir, 'console-problems.txt'), `${text}\n`);
  }

  event(method, params) {
    if (method === 'Runtime.consoleAPICalled' && (params.type === 'error' || params.type === 'assert')) {
      const text = params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || a.type)).join(' ');
      this.problem(`console.${params.type}: ${text}`);
    } else if (method === 'Runtime.exceptionThrown') {
      const d = params.exceptionDetails;
      this.problem(`exception: ${(d.exception && d.exception.description) || d.text} (${d.url || ''}:${d.lineNumber})`);
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
      this.problem(`log error (${params.entry.source}): ${params.entry.text} ${params.entry.url || ''}`);
    } else if (method === 'Page.javascriptDialogOpening') {
      this.dialogs.push(params.message);
      this.problem(`dialog opened: ${params.type} ${params.message}`);
      this.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
    } else if (method === 'Network.requestWillBeSent') {
      this.requests.push(params.request.url);
    } else if (method === 'Page.loadEventFired') {
      for (const resolve of this.loadWaiters.splice(0)) resolve();
    }
  }

  async start(width, height, deviceScaleFactor) {
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Network.enable');
    await this.setMetrics(width, height, deviceScaleFactor);
  }

  setMetrics(width, height, deviceScaleFactor = 1, mobile = false) {
    return this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile });
  }

  // A script run in every document this page opens, before the page's own.
  addScript(source) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  // Emulated media features, e.g. [{ name: 'prefers-reduced-motion', value: 'reduce' }].
  emulateMedia(features) {
    return this.send('Emulation.setEmulatedMedia', { features });
  }

  // A key pressed and released, as a keyboard gives it to the focused element.
  async key(key, code, keyCode, text = '') {
    const base = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...base, text });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  // A tap with one finger at (x, y) in CSS pixels.
  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async navigate(url, timeoutMs = 30000) {
    const loaded = new Promise((resolve) => this.loadWaiters.push(resolve));
    const result = await this.send('Page.navigate', { url });
    if (result.errorText) throw new Error(`cannot open ${url}: ${result.errorText}`);
    await withTimeout(loaded, timeoutMs, `loading ${url}`);
  }

  // The value of an expression in the page (awaited when a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`evaluating ${expression}: ${(d.exception && d.exception.description) || d.text}`);
    }
    return r.result.value;
  }

  // A PNG of a rectangle of the page in CSS pixels (the whole viewport when
  // none is given), at the device's pixel ratio.
  async screenshot(clip) {
    const params = { format: 'png' };
    if (clip) params.clip = { ...clip, scale: 1 };
    const r = await this.send('Page.captureScreenshot', params, SLOW_COMMAND_MS);
    return Buffer.from(r.data, 'base64');
  }

  async mouse(type, x, y, extra = {}) {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1, ...extra });
  }

  // A left click at (x, y) in CSS pixels.
  async click(x, y) {
    await this.mouse('mousePressed', x, y);
    await this.mouse('mouseReleased', x, y);
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
    }),
  ]);
}

// Calls fn until it returns a truthy value or the deadline passes; the last
// value either way. fn is tried once more at the deadline.
export async function poll(fn, timeoutMs, intervalMs = 100) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const last = Date.now() >= deadline;
    const value = await fn();
    if (value || last) return value;
    await sleep(intervalMs);
  }
}
