// Starts Ridgehaul on the page: picks the art set the window needs, loads the
// asset packages and the game, passes the page's parameters as the game's
// arguments, lets sound start on the first touch or key, keeps the saves when the
// tab is hidden, and offers window.ridgehaul to scripts (the tests use it).
//
// Page parameters: ?leaderboard=https://host (the online leaderboard service),
// ?seed=N, ?fixed-dt=1 (a frame is always 1/60 s: what tests count on),
// bench.html: ?frames=N, ?paced=1 (one frame a sixtieth of a second, not back to back).
(function () {
  "use strict";
  var params = new URLSearchParams(window.location.search);
  var bench = !!window.ridgehaulBench;
  var args = [];
  if (params.get("leaderboard")) args.push("--leaderboard", params.get("leaderboard"));
  if (params.get("seed")) args.push("--seed", params.get("seed"));
  if (params.get("fixed-dt")) args.push("--fixed-dt");
  if (bench) args.push("--bench", params.get("frames") || "3000");
  if (bench && params.get("paced")) args.push("--paced");

  // The same choice the game makes from its frame's height in pixels.
  function artSet() {
    if (bench) return "hd";  // the native benchmark's 960x640 frame
    var ratio = Math.max(1, window.devicePixelRatio || 1);
    var height = Math.round(window.innerHeight * ratio);
    return height >= 1536 ? "ipadhd" : height >= 640 ? "hd" : "sd";
  }

  var loading = document.getElementById("loading");
  window.Module = {
    arguments: args,
    canvas: document.getElementById("canvas"),
    locateFile: function (path, prefix) {
      return /\.data$/.test(path) ? "assets/" + path : prefix + path;
    },
    print: function (line) { console.log(line); },
    // The game's own lines say "error:" or "warning:"; only errors go out as errors.
    printErr: function (line) {
      if (/^ridgehaul: error: /.test(line)) console.error(line); else console.warn(line);
    },
    setStatus: function (text) {
      if (loading && !bench) loading.textContent = text ? text.replace(/\(.*\)/, "") || "Loading…" : "";
    },
    onRuntimeInitialized: function () {
      if (bench) showBench();
      var poll = setInterval(function () {
        var status = JSON.parse(Module.ccall("ridgehaul_status", "string", [], []));
        if (status.started && status.frames > 0) {
          if (loading) loading.style.display = "none";
          clearInterval(poll);
        }
      }, 100);
    },
  };

  // The benchmark's line, beside the native program's when `make web-bench` left it here.
  function showBench() {
    var poll = setInterval(function () {
      var line = Module.ccall("ridgehaul_bench_result", "string", [], []);
      if (!line) return;
      clearInterval(poll);
      var web = JSON.parse(line);
      document.getElementById("result").textContent = "browser: " + line;
      fetch("bench-native.json").then(function (r) { return r.ok ? r.json() : null; }).then(function (native) {
        if (!native) return;
        document.getElementById("native").textContent = "native:  " + JSON.stringify(native) +
          "\nbrowser frame / native frame: " + (web.frame_us_median / native.frame_us_median).toFixed(2);
      }, function () {});
    }, 250);
  }

  // Browsers keep sound off until the player touches or types: resume it then.
  function unlockSound() {
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (context && context.state === "suspended") context.resume();
    if (context && context.state === "running") {
      ["pointerdown", "touchstart", "keydown"].forEach(function (type) {
        window.removeEventListener(type, unlockSound, true);
      });
    }
  }
  ["pointerdown", "touchstart", "keydown"].forEach(function (type) {
    window.addEventListener(type, unlockSound, true);
  });
  // Hidden or closing: the game goes to the background and its saves to IndexedDB now.
  function visibility(visible) {
    if (Module.calledRun) Module.ccall("ridgehaul_page_visible", null, ["number"], [visible ? 1 : 0]);
  }
  document.addEventListener("visibilitychange", function () { visibility(document.visibilityState === "visible"); });
  window.addEventListener("pagehide", function () { visibility(false); });
  document.getElementById("canvas").addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // For scripts on the page: the game's script language, its state and files.
  window.ridgehaul = {
    runScript: function (text) { return Module.ccall("ridgehaul_run_script", "string", ["string"], [text]); },
    scriptState: function () { return Module.ccall("ridgehaul_script_state", "number", [], []); },
    scriptFailure: function () { return Module.ccall("ridgehaul_script_failure", "string", [], []); },
    status: function () { return JSON.parse(Module.ccall("ridgehaul_status", "string", [], [])); },
    benchResult: function () { return Module.ccall("ridgehaul_bench_result", "string", [], []); },
    ready: function () { return !!Module.calledRun; },
    readFileBase64: function (path) {
      var bytes = FS.readFile(path);
      var text = "";
      for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    },
  };

  // The packages first (they fetch at once, side by side), then the game.
  ["assets/common.js", "assets/" + artSet() + ".js", "ridgehaul.js"].forEach(function (src) {
    var script = document.createElement("script");
    script.src = src;
    script.async = false;
    document.body.appendChild(script);
  });
})();
