// The page around the saver's module (marevo.js). Each run of the saver is
// a module instance of its own, started as a system starts a saver. Until
// the first click, tap or key the saver runs in the window and input is
// the page's own; that gesture takes the page full screen (browsers allow
// it only then) and from there on every key, button and move goes to the
// saver, whose rules end it. The page then leaves full screen and says how
// to start again.
//
// ?clock=MS&scroll=MS shows the frame of those clock readings, still
// (scroll defaults to clock), drawn by a module whose main does not run.
"use strict";

(() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const message = document.getElementById("message");
  const frameWidth = canvas.width;
  const frameHeight = canvas.height;

  // The page event kinds of platform/web/page_calls.h.
  const eventKind = { key: 1, move: 2, button: 3, shown: 4, hidden: 5, closeAsked: 6 };

  // What tests and curious users can read: "preview", "saver", "ended" or "still".
  const status = { state: "preview", framesShown: 0, runs: 0 };
  window.marevo = status;

  function say(text) {
    message.textContent = text;
    message.hidden = text === "";
  }

  // One run's link to its module instance: the queue of input the module
  // takes, its waits, and what it shows.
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

  let current = null;

  function updatePointer() {
    canvas.classList.toggle("pointer-hidden", status.state === "saver" && current !== null && current.pointerHidden);
  }

  function startModule() {
    current = makePage();
    status.runs++;
    createMarevo({ page: current, arguments: [] });
  }

  function showMoment({ clock, scroll }) {
    createMarevo({ page: makePage(), noInitialRun: true }).then((module) => module._showStillFrame(clock, scroll));
  }

  // The moment of ?clock=MS&scroll=MS, when asked for: two readings of
  // 0 .. 2^32 - 1, or the reason it cannot be shown.
  function askedMoment() {
    const query = new URLSearchParams(location.search);
    if (!query.has("clock") && !query.has("scroll")) return null;
    const reading = (name, fallback) => {
      if (!query.has(name)) return fallback;
      const text = query.get(name);
      return /^[0-9]{1,10}$/.test(text) && Number(text) <= 4294967295 ? Number(text) : null;
    };
    const clock = reading("clock", 0);
    const scroll = reading("scroll", clock);
    if (clock === null || scroll === null) return { problem: "clock and scroll are milliseconds from 0 to 4294967295." };
    return { clock, scroll };
  }

  // --- the saver's runs -------------------------------------------------

  let lastScreenPosition = null;  // where the pointer was last seen, in screen pixels

  function enterSaver(event) {
    if (status.state === "ended") startModule();
    status.state = "saver";
    lastScreenPosition = event && "screenX" in event ? [event.screenX, event.screenY] : null;
    say("");
    updatePointer();
    if (document.fullscreenElement === null && document.documentElement.requestFullscreen) {
      // Refused (an embedding page may forbid it): the saver runs in the window.
      document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
    }
  }

  function finishRun(exitCode) {
    status.state = "ended";
    updatePointer();
    if (document.fullscreenElement !== null) document.exitFullscreen().catch(() => {});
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

  function onKey(event) {
    if (status.state === "still") return;
    event.preventDefault();
    if (status.state === "saver") {
      if (!event.repeat) current.post(eventKind.key, virtualKey(event));
    } else {
      enterSaver(event);
    }
  }

  function onPointerDown(event) {
    if (status.state === "still") return;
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
    // Full screen left by the browser's own key or control: the user asked to stop.
    if (document.fullscreenElement === null && status.state === "saver") current.post(eventKind.closeAsked);
  }

  const moment = askedMoment();
  if (moment && moment.problem) {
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
    startModule();
  }
})();
