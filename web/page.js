// The page around the show (built in as --pre-js, so it runs before the show's code loads).
//
// index.html               start screen: a click starts the show, F or the button goes
//                          fullscreen, Escape (or leaving fullscreen) and the show's end come
//                          back here; the music is Vantorel.mp3 beside the page
// index.html?beat=B&size=WxH
//                          still mode: the frame at beat B drawn W x H at the top left, with no
//                          music, clock or start screen; `window.nightshow` hands the pixels on
//
// ?beat and &size are read as showtool reads --beat and --size. Anything that ends the module
// (an abort) is said on the page, never left at "Loading...".
//
// Test switches: &missing=NAME treats a WebGL extension as missing; &from=SECONDS starts the
// show's clock that far in (or window.nightshow.from, for the next start); in still mode
// &turn=RADIANS, &nudge=1..4 and &drop=NAME[,NAME] give the variants a frame comparison must
// notice (see web/still_frame.h); window.nightshow.rehearse* draw a showing's frames at chosen
// beats.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const page = { state: 'loading', failure: '', runs: 0, lastEnd: '', still: null };
  window.nightshow = page;

  Module.canvas = canvas;
  Module.pretendMissingExtension = params.get('missing') || '';
  Module.onFailure = (message) => {
    page.failure = message;
    page.state = 'failed';
    byId('message').textContent = message;
    byId('prompt').textContent = 'The show cannot play in this browser.';
    document.body.classList.remove('playing');
  };

  // The module ended or never started (index.wasm not fetched, memory it could not have, a
  // fault in the show's code): said on the page in one line. From file:// the three files
  // cannot load at all.
  let initialized = false;
  function moduleEnded(what) {
    if (!initialized && location.protocol === 'file:') {
      Module.onFailure('This page needs a web server: a browser does not load its index.wasm from file://. ' +
                       'Serve its folder (python3 -m http.server --bind 127.0.0.1) or open nightshow.html, ' +
                       'the page in one file.');
    } else {
      // The show's code throws C++ exceptions to the script as bare numbers.
      const reason = typeof what === 'number' ? 'an uncaught error in the show\'s code'
        : what && what.message ? what.message : String(what);
      Module.onFailure((initialized ? 'The show stopped: ' : 'The page could not load: ') + reason.split('\n')[0]);
    }
  }
  Module.onAbort = moduleEnded;
  // A browser hides the failed fetch of a page from file:// from its script, so that case is
  // told by the script's own address: index.js beside index.html (nightshow.html carries it
  // inline, with the module, and opens from the disk).
  const scriptFile = document.currentScript && document.currentScript.src;
  if (location.protocol === 'file:' && scriptFile) setTimeout(() => moduleEnded('index.wasm from file://'));
  window.addEventListener('unhandledrejection', (event) => moduleEnded(event.reason));
  window.addEventListener('error', (event) => moduleEnded(event.error || event.message));

  const call = (name, args) =>
    Module.ccall(name, 'number', args.map(() => 'number'), args, { async: true });

  // Pixels of a frame drawn for a still or a test arrive here, RGBA rows from the top; the
  // base64 form is what a test driver carries fastest.
  Module.onStill = (pixels, w, h, water) => { page.still = { width: w, height: h, pixels: pixels, water: water }; };
  page.stillBase64 = () => {
    let text = '';
    const bytes = page.still.pixels;
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };

  // ---- still and test mode ----
  const kDropBits = { copy: 1, 'depth-of-field': 2, bloom: 4, 'chromatic-aberration': 8, 'anti-aliasing': 16 };

  function stillMode() {
    document.body.classList.add('still');
    let width = 0, height = 0;
    Module.onStillRequest = (beats, w, h) => {
      width = w;
      height = h;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
    };
    // Frames after the first must come in show order; each resolves to { width, height, pixels,
    // water } (RGBA rows from the top; water: a frame of the sea's scenes).
    page.renderStill = async (request) => {
      const dropped = (request.drop || []).reduce((bits, name) => bits | (kDropBits[name] || 0), 0);
      const status = await call('nightshow_still',
        [request.beat, width, height, request.turn || 0, request.nudge || 0, dropped]);
      if (status !== 0) throw new Error(page.failure || 'the still failed');
      return page.still;
    };
    Module.onRuntimeInitialized = () => {
      initialized = true;
      const parsed = Module.ccall('nightshow_parse_still', 'number', ['string', 'string'],
                                  [params.get('beat') || '', params.get('size') || '']);
      if (parsed !== 0) {
        document.body.classList.remove('still');
        return;  // onFailure said why
      }
      page.renderStill({
        beat: Number(params.get('beat')),
        turn: Number(params.get('turn') || 0),
        nudge: Number(params.get('nudge') || 0),
        drop: (params.get('drop') || '').split(',').filter(Boolean),
      }).then(() => { page.state = 'still'; }, () => {});
    };
  }

  // ---- music: fetched and decoded at once, started with the show, held to the show's clock ----
  const music = { buffer: null, context: null, source: null, gain: null, playing: false, origin: 0,
                  // what is heard: `position` at context time `contextTime`, going on at `rate`
                  // until context time `until`, at 1 after it
                  anchor: null, hold: MusicHold.create(), problem: '', generation: 0,
                  starts: 0, nudges: 0, jumps: 0, worst: 0, moves: [] };
  page.music = music;
  const kMusicFile = 'Vantorel.mp3';

  function musicLine(text, offerPick) {
    byId('music-line').textContent = text;
    byId('music-pick').hidden = !offerPick;
  }

  function musicProblem(what) {
    music.problem = what;
    music.buffer = null;
    musicLine('No music: ' + what + '. The show plays in silence; pick or drop the file to hear it.', true);
  }

  // A context made before any click stays suspended until the first one, but decodes: so the
  // file is known to play before the start screen names it.
  function audioContext() {
    if (!music.context) music.context = new AudioContext();
    return music.context;
  }

  function useMusicBytes(bytes, name) {
    const generation = ++music.generation;
    music.buffer = null;
    music.problem = '';
    musicLine('Music: checking ' + name + '\u2026', false);
    audioContext().decodeAudioData(bytes).then((buffer) => {
      if (generation !== music.generation) return;
      music.buffer = buffer;
      musicLine('Music: ' + name, false);
      hold();
    }, () => { if (generation === music.generation) musicProblem(name + ' could not be decoded'); });
  }

  function fetchMusic() {
    fetch(kMusicFile).then((response) => {
      if (!response.ok) throw new Error(kMusicFile + ' is not beside the page (the server answered ' + response.status + ')');
      return response.arrayBuffer();
    }).then((bytes) => useMusicBytes(bytes, kMusicFile), (error) => musicProblem(error.message));
  }

  // The context's time at performance time `now`: from the output's own timestamp where the
  // browser gives one, so that it is the music being heard, not the music being mixed.
  function contextTimeAt(now) {
    const stamp = music.context.getOutputTimestamp ? music.context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) return stamp.contextTime + (now - stamp.performanceTime) / 1000;
    return music.context.currentTime - (music.context.outputLatency || music.context.baseLatency || 0);
  }

  function positionAt(anchor, contextTime) {
    const nudged = Math.min(contextTime, anchor.until) - anchor.contextTime;
    return anchor.position + nudged * anchor.rate + Math.max(0, contextTime - anchor.until);
  }

  const clockAt = (now) => (now - music.origin) / 1000;
  const heardAt = (now) => (music.source ? positionAt(music.anchor, contextTimeAt(now)) : null);

  function fadeOut(source, gain, at) {
    gain.gain.setValueAtTime(gain.gain.value, at);
    gain.gain.linearRampToValueAtTime(0, at + MusicHold.kFadeSeconds);
    source.stop(at + MusicHold.kFadeSeconds);
  }

  // Starts the music where the clock is, fading in, while the music playing (if any) fades out.
  function startAtClock(now) {
    const context = music.context;
    const when = context.currentTime;
    const latency = Math.max(0, when - contextTimeAt(now));
    const offset = clockAt(now) + latency;  // what starts now is heard `latency` later
    if (music.source) fadeOut(music.source, music.gain, when);
    music.source = null;
    if (offset >= music.buffer.duration) return;
    const source = context.createBufferSource();
    const gain = context.createGain();
    source.buffer = music.buffer;
    source.connect(gain).connect(context.destination);
    gain.gain.setValueAtTime(0, when);
    gain.gain.linearRampToValueAtTime(1, when + MusicHold.kFadeSeconds);
    if (offset >= 0) source.start(when, offset); else source.start(when - offset, 0);
    music.source = source;
    music.gain = gain;
    music.anchor = { contextTime: when, position: offset, rate: 1, until: Infinity };
  }

  // Takes back a small error by playing a little slower or faster for a few seconds.
  function nudge(move) {
    const when = music.context.currentTime;
    const rate = MusicHold.nudgeRate(move);
    const until = when + MusicHold.nudgeSeconds(move);
    music.anchor = { contextTime: when, position: positionAt(music.anchor, when), rate: rate, until: until };
    music.source.playbackRate.setValueAtTime(rate, when);
    music.source.playbackRate.setValueAtTime(1, until);
  }

  // The music is held to the picture's clock (web/music_hold.js says when and how it moves).
  function hold() {
    if (!music.playing || !music.buffer) return;
    const now = performance.now();
    if (!music.source) {
      if (clockAt(now) < music.buffer.duration) {
        startAtClock(now);
        music.starts += 1;
      }
      return;
    }
    const contextTime = contextTimeAt(now);
    const settled = contextTime >= music.anchor.contextTime && (music.anchor.rate === 1 || contextTime >= music.anchor.until);
    if (!settled) return;  // a move is under way
    const error = heardAt(now) - clockAt(now);
    music.worst = Math.max(music.worst, Math.abs(error));
    const move = MusicHold.judge(music.hold, now / 1000, error);
    if (!move) return;
    if (music.moves.length < 100) music.moves.push({ clock: clockAt(now), kind: move.kind, by: move.by });
    if (move.kind === 'nudge') {
      nudge(move);
      music.nudges += 1;
    } else {
      startAtClock(now);
      music.jumps += 1;
    }
  }

  Module.onStartMusic = () => {
    music.playing = true;
    music.origin = Math.floor(performance.now());
    music.hold = MusicHold.create();
    audioContext().resume();
    hold();
  };
  // The show's exact clock origin, in performance.now() milliseconds; a test's start part-way
  // through moves the music there at once.
  Module.onShowClock = (origin) => {
    const moved = Math.abs(origin - music.origin) > MusicHold.kWithin * 1000;
    music.origin = origin;
    page.clockOrigin = origin;
    if (moved && music.source) startAtClock(performance.now());
    hold();
  };
  Module.onStopMusic = () => {
    music.playing = false;
    if (music.source) fadeOut(music.source, music.gain, music.context.currentTime);
    music.source = null;
  };
  setInterval(hold, 250);

  // For the frame-pacing bench: the animation frames of the show, after its clock started.
  Module.onFrame = (time) => {
    if (page.state === 'playing' && page.clockOrigin !== undefined) page.frameTimes.push(time);
  };

  // For tests: the show's clock and the music heard at one instant, the moves so far (nudges of
  // the rate and faded jumps; the first hundred in page.music.moves) and the worst error the
  // hold read since the page opened.
  page.musicSync = () => {
    const now = performance.now();
    return { clock: clockAt(now), heard: music.playing ? heardAt(now) : null, starts: music.starts,
             nudges: music.nudges, jumps: music.jumps, worst: music.worst };
  };

  // ---- the start screen ----
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // Escape, or leaving fullscreen, ends the show at its next frame (the show's code reads both
  // itself); the start screen comes back at once, and a click on it meanwhile is kept for when
  // the show has stopped.
  function stopping() {
    if (page.state !== 'playing') return;
    page.state = 'stopping';
    document.body.classList.remove('playing');
    byId('prompt').textContent = 'Click to start again';
  }

  async function start(fullscreen) {
    if (page.state === 'stopping') {
      page.startWhenStopped = true;
      return;
    }
    if (page.state !== 'ready') return;
    audioContext().resume();  // within the click, which is what lets it play
    if (fullscreen && !document.fullscreenElement) {
      try { await document.documentElement.requestFullscreen(); } catch (error) { /* the show runs in the window */ }
    }
    page.state = 'playing';
    page.runs += 1;
    page.clockOrigin = undefined;
    page.frameTimes = [];
    page.startWhenStopped = false;
    document.body.classList.add('playing');
    canvas.focus();
    const from = page.from !== undefined ? page.from : Number(params.get('from') || 0);
    const status = await call('nightshow_play', [from * 1000]);
    document.body.classList.remove('playing');
    if (status < 0) return;  // onFailure said why
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    page.lastEnd = status === 0 ? 'end' : 'stopped';
    page.state = 'ready';
    byId('prompt').textContent = 'Click to start again';
    if (page.startWhenStopped) start(false);
  }

  // For the test that every showing is the first: a showing's start, then its frames at chosen
  // beats (each resolves to the frame as base64 RGBA rows), from the start screen.
  page.rehearseStart = async () => {
    if (page.state !== 'ready') throw new Error('the page is ' + page.state);
    page.state = 'rehearsing';
    const status = await call('nightshow_rehearse_start', []);
    if (status !== 0) throw new Error(page.failure || 'the rehearsal did not start');
    page.state = 'ready';
  };
  page.rehearseFrame = async (beat) => {
    await call('nightshow_rehearse_frame', [beat]);
    return page.stillBase64();
  };

  function playMode() {
    byId('start').addEventListener('click', (event) => {
      if (event.target.closest('#fullscreen')) start(true);
      else if (!event.target.closest('#music-pick')) start(false);
    });
    document.addEventListener('keydown', (event) => {
      if (event.key === 'f' || event.key === 'F') toggleFullscreen();
      if (event.key === 'Escape') stopping();
    });
    document.addEventListener('fullscreenchange', () => { if (!document.fullscreenElement) stopping(); });
    byId('music-file').addEventListener('change', (event) => {
      const file = event.target.files[0];
      if (file) file.arrayBuffer().then((bytes) => useMusicBytes(bytes, file.name));
    });
    document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dragging'); });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dragging');
      const file = event.dataTransfer.files[0];
      if (file) file.arrayBuffer().then((bytes) => useMusicBytes(bytes, file.name));
    });
    fetchMusic();
    Module.onRuntimeInitialized = () => {
      initialized = true;
      call('nightshow_check', []).then((status) => {
        if (status !== 0) return;
        page.state = 'ready';
        byId('prompt').textContent = 'Click to start';
      });
    };
  }

  if (params.has('beat') || params.has('size')) stillMode(); else playMode();
})();
