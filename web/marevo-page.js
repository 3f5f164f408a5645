// The page around the saver's module (marevo.js). Each run of the saver is
// a module instance of its own, started as a system starts a saver. Until
// the first click, tap or key the saver runs in the window and input is
// the page's own; that gesture takes the page full screen (browsers allow
// it only then) and from there on every key, button and move goes to the
// saver, whose rules end it. The page then leaves full screen and says how
// to start again. Where the user asks for reduced motion, the window shows
// a still frame until that gesture.
//
// ?clock=MS&scroll=MS shows the frame of those clock readings, still
// (scroll defaults to clock, clock to 0), drawn by a module whose main does
// not run.
"use strict";

(() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const message = document.getElementById("message");
  const frameWidth = canvas.width;
  const frameHeight = canvas.height;

  // The page event kinds of platform/web/page_calls.h.
  const eventKind = { key: 1, move: 2, button: 3, shown: 4, hidden: 5, closeAsked: 6 };

  // What tests and curious users can read: "preview", "saver", "ended",
  // "still" or "failed" (the module cannot load).
  const status = { state: "preview", framesShown: 0, runs: 0 };
  window.marevo = status;

  function say(text) {
    message.textContent = text;
    message.hidden = text === "";
  }

  const startText = "Click, tap or press a key to start Marevo full screen.";

  // --- where the frame goes ----------------------------------------------

  // The frame is scaled to fit the window, aspect kept, and placed on whole
  // device pixels: an edge inside a device pixel would blend the frame's
  // last column or row with the black bar into a colour of neither. The
  // browser lays out in units of 1/64 CSS pixel, so the canvas's place and
  // size are device pixel counts that are whole units at this ratio (at
  // 1.25, multiples of 5): the nearest to the centre, the largest that fits.
  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const whole = (device) => {
      const units = (device / ratio) * 64;
      return Math.abs(units - Math.round(units)) < 1e-6;
    };
    const largest = (fitted) => {
      for (let size = fitted; size > 0 && size > fitted - 64; --size) if (whole(size)) return size;
      return fitted;
    };
    const nearest = (centre, limit) => {
      for (let away = 0; away < 64; ++away) {
        for (const place of [centre - away, centre + away]) if (place >= 0 && place <= limit && whole(place)) return place;
      }
      return centre;
    };
    const width = Math.round(window.innerWidth * ratio);
    const height = Math.round(window.innerHeight * ratio);
    const scale = Math.min(width / frameWidth, height / frameHeight);
    const shownWidth = largest(Math.max(1, Math.round(frameWidth * scale)));
    const shownHeight = largest(Math.max(1, Math.round(frameHeight * scale)));
    const left = nearest(Math.floor((width - shownWidth) / 2), width - shownWidth);
    const top = nearest(Math.floor((height - shownHeight) / 2), height - shownHeight);
    canvas.style.left = `${left / ratio}px`;
    canvas.style.top = `${top / ratio}px`;
    canvas.style.width = `${shownWidth / ratio}px`;
    canvas.style.height = `${shownHeight / ratio}px`;
  }

  // A change of the device pixel ratio (zoom, another monitor) places it again.
  function followPixelRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => {
      placeCanvas();
      followPixelRatio();
    }, { once: true });
  }

  // --- loading the module --------------------------------------------------

  // Why the module cannot load, in words for the page.
  class LoadFailure extends Error {}

  // marevo.wasm, fetched and compiled once for every run.
  let compiled = null;
  function compiledModule() {
    if (!compiled) {
      compiled = fetch("marevo.wasm", { credentials: "same-origin" })
        .catch(() => {
          throw new LoadFailure("marevo.wasm did not load (the server cannot be reached)");
        })
        .then(async (response) => {
          if (!response.ok) {
            throw new LoadFailure(`marevo.wasm did not load (${`${response.status} ${response.statusText}`.trim()})`);
          }
          const bytes = await response.arrayBuffer();
          try {
            return await WebAssembly.compile(bytes);
          } catch {
            throw new LoadFailure("marevo.wasm is not a WebAssembly module this browser can run");
          }
        });
    }
    return compiled;
  }

  function loadFailed(reason) {
    if (status.state === "failed") return;
    const previous = status.state;
    status.state = "failed";
    if (current) current.running = false;
    updatePointer();
    if (previous === "saver" && document.fullscreenElement !== null) document.exitFullscreen().catch(() => {});
    say(`Marevo cannot start: ${reason instanceof LoadFailure ? reason.message : "its module failed to load"}.`);
  }

  // A module instance on the shared compiled code; a failure to load it is
  // shown on the page, never left as an unhandled rejection.
  function createInstance(options) {
    const made = createMarevo({
      ...options,
      instantiateWasm(imports, receiveInstance) {
        compiledModule()
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module)))
          .catch(loadFailed);
        return {};
      },
    });
    made.catch(loadFailed);
    return made;
  }

  // --- one run's link to its module instance -----------------------------

  // The queue of input the module takes, its waits, and what it shows.
  function makePage() {
    const queue = [];
    let wake = null;
    // The module's own RGBA frame seen as an image, so that it is not copied
    // once more on its way to the canvas (the module's memory never grows).
    let image = null;
    const page = {
      running: true,
      pointerHidden: false,
      post(kind, first = 0, second = 0) {
        if (!page.running) return;
        queue.push([kind, first, second]);
        if (wake) {
          const resolve = wake;
          wake = null;
          resolve();
        }
      },
      takeEvent: () => queue.shift() || null,
      nextEvent: () => (queue.length ? Promise.resolve() : new Promise((resolve) => (wake = resolve))),
      nextFrame: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
      show(rgba, width, height) {
        if (!page.running || width !== frameWidth || height !== frameHeight) return;
        if (!image || image.data.buffer !== rgba.buffer || image.data.byteOffset !== rgba.byteOffset)
          image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
        context.putImageData(image, 0, 0);
        status.framesShown++;
      },
      showPointer(visible) {
        page.pointerHidden = !visible;
        updatePointer();
      },
      message: (caption, text) => say(`${caption}: ${text}`),
      ended(exitCode) {
        page.running = false;
        finishRun(exitCode);
      },
    };
    return page;
  }

  let current = null;  // the running module's page; none before the first run where motion is reduced

  function updatePointer() {
    canvas.classList.toggle("pointer-hidden", status.state === "saver" && current !== null && current.pointerHidden);
  }

  function startModule() {
    current = makePage();
    status.runs++;
    createInstance({ page: current, arguments: [] });
  }

  function showMoment({ clock, scroll }) {
    createInstance({ page: makePage(), noInitialRun: true }).then((module) => module._showStillFrame(clock, scroll));
  }

  // The moment of ?clock=MS&scroll=MS, when asked for: two readings of
  // 0 .. 2^32 - 1, or the reason one cannot be shown, naming it.
  function askedMoment() {
    const query = new URLSearchParams(location.search);
    if (!query.has("clock") && !query.has("scroll")) return null;
    let problem = null;
    const reading = (name, fallback) => {
      if (!query.has(name)) return fallback;
      const text = query.get(name);
      if (/^[0-9]{1,10}$/.test(text) && Number(text) <= 4294967295) return Number(text);
      const shown = text.length > 40 ? `${text.slice(0, 40)}…` : text;
      problem ||= `?${name}=${shown} cannot be shown: ${name} is whole milliseconds from 0 to 4294967295.`;
      return 0;
    };
    const clock = reading("clock", 0);
    const scroll = reading("scroll", clock);
    return problem ? { problem } : { clock, scroll };
  }

  // --- the saver's runs -------------------------------------------------

  let lastScreenPosition = null;  // where the pointer was last seen, in screen pixels
  let leaving = null;             // the exit from full screen the page asked for, until it is done
  let fullscreenRun = null;       // the run the page is full screen for

  // Full screen for this run; where the page is still leaving full screen
  // after the run before, once it has left (a request before that would
  // find the page full screen and do nothing, and the late exit would end
  // this run). The gesture's activation lasts long enough for that.
  function requestFullscreenFor(run) {
    if (!document.documentElement.requestFullscreen) return;
    const request = () => {
      if (current !== run || status.state !== "saver" || document.fullscreenElement !== null) return;
      // Refused (an embedding page may forbid it): the saver runs in the window.
      document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
    };
    if (leaving) leaving.then(request);
    else request();
  }

  function enterSaver(event) {
    if (status.state === "ended" || current === null) startModule();
    status.state = "saver";
    lastScreenPosition = event && "screenX" in event ? [event.screenX, event.screenY] : null;
    say("");
    updatePointer();
    requestFullscreenFor(current);
  }

  function finishRun(exitCode) {
    status.state = "ended";
    updatePointer();
    if (document.fullscreenElement !== null) {
      const exit = document.exitFullscreen().catch(() => {});
      leaving = exit;
      exit.then(() => {
        if (leaving === exit) leaving = null;
      });
    }
    say(exitCode === 0 ? "Marevo has ended. Click, tap or press a key to start it again." : `Marevo ended (${exitCode}).`);
  }

  // A pointer position in frame pixels: the frame is scaled to fit, centred.
  function framePosition(event) {
    const box = canvas.getBoundingClientRect();
    const scale = Math.min(box.width / frameWidth, box.height / frameHeight);
    const left = box.left + (box.width - frameWidth * scale) / 2;
    const top = box.top + (box.height - frameHeight * scale) / 2;
    const clamp = (value, limit) => Math.min(Math.max(Math.floor(value), 0), limit - 1);
    return [clamp((event.clientX - left) / scale, frameWidth), clamp((event.clientY - top) / scale, frameHeight)];
  }

  // Windows' virtual-key codes are what keyCode gives for most keys; any
  // key ends the saver, so a key without one is sent as VK_NONAME.
  const virtualKey = (event) => (event.keyCode > 0 && event.keyCode < 256 ? event.keyCode : 0xfc);

  // Keys that are no gesture a browser takes full screen on (a modifier on
  // its own, Escape, a shortcut such as Ctrl+L), and the keyboard's
  // auto-repeat of a held key: none of them starts a run.
  const notGestures = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock",
    "CapsLock", "NumLock", "ScrollLock", "Escape"]);
  const startsARun = (event) =>
    !event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey && !notGestures.has(event.key);

  function onKey(event) {
    if (status.state === "still" || status.state === "failed") return;
    if (status.state === "saver") {
      event.preventDefault();
      if (!event.repeat) current.post(eventKind.key, virtualKey(event));
    } else if (startsARun(event)) {
      event.preventDefault();
      enterSaver(event);
    }
  }

  function onPointerDown(event) {
    if (status.state === "still" || status.state === "failed") return;
    if (status.state === "saver") {
      // A touch moves the pointer to where it lands, as a touch screen
      // does on a desktop: the first sets the place, one elsewhere ends.
      if (event.pointerType === "touch") current.post(eventKind.move, ...framePosition(event));
      // The buttons' order in the page (left, middle, right) to the saver's (left, right, middle).
      const button = [0, 2, 1][event.button];
      if (button !== undefined) current.post(eventKind.button, button, 1);
    } else {
      enterSaver(event);
    }
  }

  function onPointerUp(event) {
    const button = [0, 2, 1][event.button];
    if (status.state === "saver" && button !== undefined) current.post(eventKind.button, button, 0);
  }

  function onPointerMove(event) {
    if (status.state !== "saver" || event.pointerType === "touch") return;
    // A browser reports the pointer again when the page changes under it
    // (going full screen does): only a move on the screen is a move.
    const screenPosition = [event.screenX, event.screenY];
    if (lastScreenPosition && screenPosition[0] === lastScreenPosition[0] && screenPosition[1] === lastScreenPosition[1]) return;
    lastScreenPosition = screenPosition;
    const [x, y] = framePosition(event);
    current.post(eventKind.move, x, y);
  }

  function onVisibility() {
    if (current) current.post(document.hidden ? eventKind.hidden : eventKind.shown);
  }

  function onFullscreenChange() {
    if (document.fullscreenElement !== null) {
      fullscreenRun = status.state === "saver" ? current : null;
      return;
    }
    // Full screen left by the browser's own key or control: the user asked
    // to stop. Not so the exit after the run before.
    const run = fullscreenRun;
    fullscreenRun = null;
    if (status.state === "saver" && run === current) current.post(eventKind.closeAsked);
  }

  placeCanvas();
  followPixelRatio();
  window.addEventListener("resize", placeCanvas);

  const moment = askedMoment();
  if (location.protocol === "file:") {
    status.state = "failed";
    say("Marevo cannot start: this page must be served over http or https, not opened as a file " +
        "(serve its folder with any web server, for instance python3 -m http.server).");
  } else if (typeof createMarevo !== "function") {
    status.state = "failed";
    say("Marevo cannot start: marevo.js did not load.");
  } else if (moment && moment.problem) {
    status.state = "still";
    say(moment.problem);
  } else if (moment) {
    status.state = "still";
    say("");
    showMoment(moment);
  } else {
    document.addEventListener("keydown", onKey);
    document.addEventListener("pointerdown", onPointerDown);
    document.addEventListener("pointerup", onPointerUp);
    document.addEventListener("pointermove", onPointerMove);
    document.addEventListener("contextmenu", (event) => event.preventDefault());
    document.addEventListener("visibilitychange", onVisibility);
    document.addEventListener("fullscreenchange", onFullscreenChange);
    say(startText);
    // Reduced motion: a still frame until the user starts the saver.
    if (matchMedia("(prefers-reduced-motion: reduce)").matches) showMoment({ clock: 0, scroll: 0 });
    else startModule();
  }
})();
