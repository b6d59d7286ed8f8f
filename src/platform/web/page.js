// The page around the saver: the controls, made from the core's settings
// table; the settings in the address; the canvas size; the clock; pause,
// full screen and the panel; a lost WebGL context; every failure said in
// the status line. The session itself runs in the WebAssembly module
// (web_shell.cpp).
'use strict';

(function () {
  // The saver's tick: a frame every 30 ms, as the installed one draws, on
  // any screen: the clock moves on by whole ticks, so a 60, 75 or 144 Hz
  // screen all draw 33 frames a second.
  const TICK_MS = 30;
  // After a hidden tab or a long stall the clock starts again from now
  // rather than catching up on the ticks it missed.
  const MAX_BEHIND_MS = 4 * TICK_MS;
  // The pixel ratio used at most: a 4K screen at ratio 3 would ask for a
  // buffer many GPUs do not give, and the picture gains nothing from it.
  const MAX_RATIO = 2;
  // An address query longer than this is not read (a link cannot need it,
  // and it would be copied whole into the module's memory).
  const MAX_QUERY = 4096;
  // The address is written once the controls rest this long (or at once on
  // a control's "change", but never more often than this): browsers drop
  // or refuse history updates made many times a second.
  const ADDRESS_PAUSE_MS = 400;

  const canvas = document.getElementById('saver');
  const panel = document.getElementById('panel');
  const form = document.getElementById('controls');
  const status = document.getElementById('status');
  const actions = document.getElementById('actions');
  const pauseButton = document.getElementById('pause');
  const fullscreen = document.getElementById('fullscreen');
  const fold = document.getElementById('fold');

  function say(text, error = false) {
    status.textContent = text;
    status.className = error ? 'error' : '';
  }

  // The page cannot show the saver: why, in the status line; the controls
  // go, the download links stay.
  let failed = false;
  function fail(text) {
    failed = true;
    say(text, true);
    form.hidden = true;
    actions.hidden = true;
    panel.classList.remove('folded');
    fold.setAttribute('aria-expanded', 'true');
  }

  // The release files' links, all from the one base the nav names.
  function linkDownloads() {
    const nav = document.getElementById('downloads');
    const base = nav.dataset.release || '';
    for (const a of nav.querySelectorAll('a[data-file]')) a.href = base + a.dataset.file;
  }

  // The canvas in device pixels: its CSS size times the pixel ratio, the
  // ratio capped at MAX_RATIO.
  function pixelSize() {
    const box = canvas.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_RATIO);
    return {
      width: Math.max(1, Math.round(box.width * ratio)),
      height: Math.max(1, Math.round(box.height * ratio)),
    };
  }

  // The panel folds away on a narrow screen, and starts folded there.
  const narrow = matchMedia('(max-width: 600px)');
  function setFolded(folded) {
    panel.classList.toggle('folded', folded);
    fold.setAttribute('aria-expanded', String(!folded));
  }
  setFolded(narrow.matches);
  fold.addEventListener('click', () => setFolded(!panel.classList.contains('folded')));

  // The kind of pointer last used, for the style: the panel hides in full
  // screen only from a mouse, which can come back over it.
  for (const type of ['pointerdown', 'pointermove']) {
    document.addEventListener(type, (e) => { document.documentElement.dataset.pointer = e.pointerType; }, { passive: true });
  }

  // Full screen where the browser offers it (an iPhone does not).
  if (!document.fullscreenEnabled) fullscreen.hidden = true;
  fullscreen.addEventListener('click', () => {
    const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    Promise.resolve(done).catch((e) => say(`Full screen was refused: ${e.message}`));
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  function start(M) {
    const call = (name, ...args) => M['_velorin_' + name](...args);

    let query = location.search;
    let note = '';
    if (query.length > MAX_QUERY) {
      query = '';
      note = `The address's settings were over ${MAX_QUERY} characters long and were ignored.`;
    }

    let size = pixelSize();
    canvas.width = size.width;
    canvas.height = size.height;
    const started = M.ccall('velorin_start', 'number', ['number', 'number', 'string'], [size.width, size.height, query]);
    if (started === 0) {
      fail('This browser gives the page no WebGL, so the saver cannot be shown here. ' +
        'The downloads below run it on Windows and Linux.');
      return;
    }
    if (started !== 1) {
      console.warn(`velorin: the shaders did not build:\n${M.UTF8ToString(call('gl_log'))}`);
      fail('This browser\'s WebGL could not build the saver\'s shaders, so the saver cannot be shown here. ' +
        'The downloads below run it on Windows and Linux.');
      return;
    }

    // The settings table, as the core declares it.
    const table = [];
    for (let i = 0, n = call('setting_count'); i < n; ++i) {
      table.push({
        index: i,
        option: M.UTF8ToString(call('setting_option', i)),
        label: M.UTF8ToString(call('setting_label', i)),
        low: call('setting_low', i),
        high: call('setting_high', i),
        flag: call('setting_is_flag', i) !== 0,
      });
    }

    const inputs = [];
    for (const s of table) {
      const row = document.createElement('div');
      row.className = s.flag ? 'setting flag' : 'setting';
      const label = document.createElement('label');
      label.htmlFor = s.option;
      label.textContent = s.label;
      const input = document.createElement('input');
      input.id = s.option;
      input.name = s.option;
      if (s.flag) {
        input.type = 'checkbox';
        row.append(label, input);
      } else {
        input.type = 'range';
        input.min = String(s.low);
        input.max = String(s.high);
        input.step = '1';
        const output = document.createElement('output');
        output.htmlFor = s.option;
        input.output = output;
        row.append(label, input, output);
      }
      form.append(row);
      inputs.push(input);
    }

    function show(i, value) {
      const input = inputs[i];
      if (input.type === 'checkbox') {
        input.checked = value !== 0;
      } else {
        input.value = String(value);
        input.output.textContent = String(value);
      }
    }

    function showAll() {
      for (const s of table) show(s.index, call('setting', s.index));
    }

    // The settings in use, written into the address so that a link shows
    // what this page shows: after the controls rest, at most once per
    // ADDRESS_PAUSE_MS.
    let addressTimer = 0;
    let lastWrite = -Infinity;
    function writeAddress() {
      clearTimeout(addressTimer);
      addressTimer = 0;
      lastWrite = performance.now();
      const wanted = M.UTF8ToString(call('query'));
      if (wanted !== location.search) history.replaceState(history.state, '', wanted + location.hash);
    }
    function writeAddressSoon(rested) {
      clearTimeout(addressTimer);
      const wait = rested ? Math.max(0, lastWrite + ADDRESS_PAUSE_MS - performance.now()) : ADDRESS_PAUSE_MS;
      addressTimer = setTimeout(writeAddress, wait);
    }

    // Random may have drawn the pattern: the controls show what is in use.
    showAll();
    writeAddress();
    say(note);

    inputs.forEach((input, i) => {
      const apply = () => {
        const wanted = input.type === 'checkbox' ? (input.checked ? 1 : 0) : Number(input.value);
        show(i, call('change_setting', i, wanted));
      };
      input.addEventListener('input', () => { apply(); writeAddressSoon(false); });
      input.addEventListener('change', () => { apply(); writeAddressSoon(true); });
    });

    // A new size is taken at the next frame, so that a window dragged
    // through many sizes rebuilds the grid once per frame at most.
    let resized = false;
    window.addEventListener('resize', () => { resized = true; });
    // A new pixel ratio (the window moved to another monitor, a zoom)
    // changes the pixel size without always resizing the window, and not
    // every browser says so by an event: it is compared at every frame.
    let ratio = window.devicePixelRatio;

    // Whether the size changed (the canvas is then cleared).
    function applySize() {
      resized = false;
      const now = pixelSize();
      if (now.width === size.width && now.height === size.height) return false;
      size = now;
      canvas.width = size.width;
      canvas.height = size.height;
      call('resize', size.width, size.height);
      return true;
    }

    // drawn: the canvas shows a frame (a new size or a restored context
    // clears it; a paused page then draws one frame to show).
    let drawn = false;

    // Paused: no ticks. Space (outside the controls) or the button; a
    // visitor who asks for reduced motion gets a page that starts paused.
    let paused = false;
    let last = -Infinity;
    function setPaused(value) {
      paused = value;
      pauseButton.textContent = paused ? 'Play' : 'Pause';
      pauseButton.setAttribute('aria-pressed', String(paused));
      last = -Infinity;
    }
    pauseButton.addEventListener('click', () => setPaused(!paused));
    document.addEventListener('keydown', (e) => {
      if (e.key !== ' ' || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
      if (e.target instanceof Element && e.target.closest('input, button, a, select, textarea')) return;
      e.preventDefault();
      setPaused(!paused);
    });
    setPaused(matchMedia('(prefers-reduced-motion: reduce)').matches);
    pauseButton.hidden = false;

    // A lost context (a GPU reset, a phone putting the tab away, too many
    // contexts open): nothing is computed until it is given back, and then
    // its GL state is made anew for the same session.
    let lost = false;
    canvas.addEventListener('webglcontextlost', (e) => {
      e.preventDefault();
      lost = true;
      say('The browser took the picture\'s WebGL away; it comes back when the browser gives it back.');
    });
    canvas.addEventListener('webglcontextrestored', () => {
      if (failed) return;
      if (!call('restore_gl')) {
        fail('The picture\'s WebGL came back, but the saver\'s shaders no longer build.');
        return;
      }
      lost = false;
      resized = true;
      last = -Infinity;
      drawn = false;
      say(note);
    });

    const hooks = {
      ready: false,
      // Frames computed so far.
      frames: 0,
      // Milliseconds spent on the frames drawn so far, for the benchmark:
      // the session's frames in WebAssembly, and the WebGL calls.
      frameMs() { return call('frame_time_ms', 0); },
      handOverMs() { return call('frame_time_ms', 1); },
      settings() {
        const out = {};
        for (const s of table) out[s.option] = call('setting', s.index);
        return out;
      },
      grid() { return { rows: call('grid_rows'), cols: call('grid_cols') }; },
      canvasSize() { return { width: canvas.width, height: canvas.height }; },
      state() { return { paused, lost, failed }; },
    };
    window.velorin = hooks;

    function tick() {
      call('tick');
      hooks.frames += 1;
      hooks.ready = true;
    }

    function frame(now) {
      if (failed) return;
      requestAnimationFrame(frame);
      if (lost) return;
      try {
        if (window.devicePixelRatio !== ratio) {
          ratio = window.devicePixelRatio;
          resized = true;
        }
        if (resized && applySize()) drawn = false;
        if (paused) {
          if (!drawn) tick();
          drawn = true;
          return;
        }
        if (now - last < TICK_MS) return;
        last = now - last > MAX_BEHIND_MS ? now : last + TICK_MS;
        tick();
        drawn = true;
      } catch (e) {
        fail(`The saver stopped: ${e.message}`);
      }
    }
    requestAnimationFrame(frame);
  }

  linkDownloads();
  if (typeof VelorinModule !== 'function') {
    fail('The saver could not be loaded (velorin-web.js is missing).');
    return;
  }
  VelorinModule({
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  }).then((M) => {
    try {
      start(M);
    } catch (e) {
      fail(`The saver could not start: ${e.message}`);
    }
  }, (error) => fail(`The saver could not be loaded: ${error}`));
})();
