// The page around the saver: the controls, made from the core's settings
// table; the settings in the address; the canvas size; the clock; full
// screen. The session itself runs in the WebAssembly module (web_shell.cpp).
'use strict';

(function () {
  // The saver's tick: a frame at most every 30 ms, as the installed one draws.
  const TICK_MS = 30;

  const canvas = document.getElementById('saver');
  const form = document.getElementById('controls');
  const status = document.getElementById('status');

  function complain(text) {
    status.textContent = text;
    status.hidden = false;
  }

  // The release files' links, all from the one base the nav names.
  function linkDownloads() {
    const nav = document.getElementById('downloads');
    const base = nav.dataset.release || '';
    for (const a of nav.querySelectorAll('a[data-file]')) a.href = base + a.dataset.file;
  }

  // The canvas in device pixels: its CSS size times the pixel ratio.
  function pixelSize() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    return {
      width: Math.max(1, Math.round(box.width * ratio)),
      height: Math.max(1, Math.round(box.height * ratio)),
    };
  }

  function start(M) {
    const call = (name, ...args) => M['_velorin_' + name](...args);

    // The settings table, as the core declares it.
    const table = [];
    for (let i = 0, n = call('setting_count'); i < n; ++i) {
      table.push({
        index: i,
        option: M.UTF8ToString(call('setting_option', i)),
        label: M.UTF8ToString(call('setting_label', i)),
        low: call('setting_low', i),
        high: call('setting_high', i),
        value: call('setting_default', i),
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
        input.checked = s.value !== 0;
        row.append(label, input);
      } else {
        input.type = 'range';
        input.min = String(s.low);
        input.max = String(s.high);
        input.step = '1';
        input.value = String(s.value);
        const output = document.createElement('output');
        output.htmlFor = s.option;
        output.textContent = input.value;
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
    // what this page shows.
    function writeAddress() {
      const query = M.UTF8ToString(call('query'));
      history.replaceState(history.state, '', query + location.hash);
    }

    let size = pixelSize();
    canvas.width = size.width;
    canvas.height = size.height;
    if (!M.ccall('velorin_start', 'number', ['number', 'number', 'string'],
                 [size.width, size.height, location.search])) {
      complain('This browser gives the page no WebGL, so the saver cannot be shown.');
      return;
    }
    // Random may have drawn the pattern: the controls show what is in use.
    showAll();
    writeAddress();

    inputs.forEach((input, i) => {
      const apply = () => {
        const wanted = input.type === 'checkbox' ? (input.checked ? 1 : 0) : Number(input.value);
        show(i, call('change_setting', i, wanted));
        writeAddress();
      };
      input.addEventListener(input.type === 'checkbox' ? 'change' : 'input', apply);
    });

    // A new size is taken at the next tick, so that a window dragged
    // through many sizes rebuilds the grid once per frame at most.
    let resized = false;
    window.addEventListener('resize', () => { resized = true; });
    // A new pixel ratio (the window moved to another monitor, a zoom)
    // changes the pixel size without always resizing the window.
    function watchRatio() {
      const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', () => { resized = true; watchRatio(); }, { once: true });
    }
    watchRatio();

    function applySize() {
      resized = false;
      const now = pixelSize();
      if (now.width === size.width && now.height === size.height) return;
      size = now;
      canvas.width = size.width;
      canvas.height = size.height;
      call('resize', size.width, size.height);
    }

    const hooks = {
      ready: false,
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
    };
    window.velorin = hooks;

    let last = -Infinity;
    function frame(now) {
      requestAnimationFrame(frame);
      if (now - last < TICK_MS) return;
      last = now;
      if (resized) applySize();
      call('tick');
      hooks.frames += 1;
      hooks.ready = true;
    }
    requestAnimationFrame(frame);
  }

  const fullscreen = document.getElementById('fullscreen');
  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  linkDownloads();
  if (typeof VelorinModule !== 'function') {
    complain('The saver could not be loaded (velorin-web.js is missing).');
    return;
  }
  VelorinModule({
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  }).then(start, (error) => complain('The saver could not start: ' + error));
})();
