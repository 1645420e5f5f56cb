// The page around the show (built in as --pre-js, so it runs before the show's code loads).
//
// index.html               start screen: a click starts the show, F or the button goes
//                          fullscreen, Escape (or leaving fullscreen) and the show's end come
//                          back here; the music is Vantorel.mp3 beside the page
// index.html?beat=B&size=WxH
//                          still mode: the frame at beat B drawn W x H at the top left, with no
//                          music, clock or start screen; `window.nightshow` hands the pixels on
//
// Test switches: &missing=NAME treats a WebGL extension as missing; &from=SECONDS starts the
// show's clock that far in (or window.nightshow.from, for the next start); in still mode &turn=RADIANS, &nudge=1..4 and &drop=NAME[,NAME] give the
// variants a frame comparison must notice (see web/still_frame.h).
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

  const call = (name, args) =>
    Module.ccall(name, 'number', args.map(() => 'number'), args, { async: true });

  // ---- still and test mode ----
  const kDropBits = { copy: 1, 'depth-of-field': 2, bloom: 4, 'chromatic-aberration': 8, 'anti-aliasing': 16 };

  function stillMode() {
    const size = /^(\d+)x(\d+)$/.exec(params.get('size') || '');
    const beat = Number(params.get('beat'));
    document.body.classList.add('still');
    if (!size || !(beat >= 0 && beat < 222)) {
      document.body.classList.remove('still');
      Module.onFailure('A still needs ?beat=B with 0 <= B < 222 and &size=WxH.');
      return;
    }
    const width = Number(size[1]), height = Number(size[2]);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    Module.onStill = (pixels, w, h, water) => { page.still = { width: w, height: h, pixels: pixels, water: water }; };
    // Frames after the first must come in show order; each resolves to { width, height, pixels,
    // water } (RGBA rows from the top; water: a frame of the sea's scenes).
    page.renderStill = async (request) => {
      const dropped = (request.drop || []).reduce((bits, name) => bits | (kDropBits[name] || 0), 0);
      const status = await call('nightshow_still',
        [request.beat, width, height, request.turn || 0, request.nudge || 0, dropped]);
      if (status !== 0) throw new Error(page.failure || 'the still failed');
      return page.still;
    };
    // The pixels as base64, which a test driver carries faster than an array.
    page.stillBase64 = () => {
      let text = '';
      const bytes = page.still.pixels;
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    Module.onRuntimeInitialized = () => {
      page.renderStill({
        beat: beat,
        turn: Number(params.get('turn') || 0),
        nudge: Number(params.get('nudge') || 0),
        drop: (params.get('drop') || '').split(',').filter(Boolean),
      }).then(() => { page.state = 'still'; }, () => {});
    };
  }

  // ---- music: fetched at once, decoded and started from the click, held to the show's clock ----
  const music = { bytes: null, buffer: null, decoding: null, context: null, source: null,
                  playing: false, origin: 0, startContextTime: 0, restarts: 0, problem: '' };
  page.music = music;
  const kMusicFile = 'Vantorel.mp3';
  const kHoldWithin = 0.02;  // seconds the music may drift from the clock before it is moved

  function musicLine(text, offerPick) {
    byId('music-line').textContent = text;
    byId('music-pick').hidden = !offerPick;
  }

  function musicProblem(what) {
    music.problem = what;
    music.bytes = null;
    music.buffer = null;
    musicLine('No music: ' + what + '. The show plays in silence; pick or drop the file to hear it.', true);
  }

  function useMusicBytes(bytes, name) {
    music.bytes = bytes;
    music.buffer = null;
    music.decoding = null;
    music.problem = '';
    musicLine('Music: ' + name, false);
  }

  function fetchMusic() {
    fetch(kMusicFile).then((response) => {
      if (!response.ok) throw new Error(kMusicFile + ' is not beside the page (the server answered ' + response.status + ')');
      return response.arrayBuffer();
    }).then((bytes) => useMusicBytes(bytes, kMusicFile), (error) => musicProblem(error.message));
  }

  function decodeMusic() {
    if (!music.context) music.context = new AudioContext();
    music.context.resume();
    if (music.bytes && !music.buffer && !music.decoding) {
      music.decoding = music.context.decodeAudioData(music.bytes.slice(0)).then(
        (buffer) => { music.buffer = buffer; hold(); },
        () => musicProblem(kMusicFile + ' could not be decoded'));
    }
  }

  // The context's time at performance time `now`: from the output's own timestamp where the
  // browser gives one, so that it is the music being heard, not the music being mixed.
  function contextTimeAt(now) {
    const stamp = music.context.getOutputTimestamp ? music.context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) return stamp.contextTime + (now - stamp.performanceTime) / 1000;
    return music.context.currentTime - (music.context.outputLatency || music.context.baseLatency || 0);
  }

  const clockAt = (now) => (now - music.origin) / 1000;
  const heardAt = (now) => (music.source ? contextTimeAt(now) - music.startContextTime : null);

  // The music is held to the picture's clock: once it drifts further than kHoldWithin (a late
  // start, a busy machine that starved the audio), it is started again where the clock is.
  function hold() {
    if (!music.playing || !music.buffer) return;
    const now = performance.now();
    const clock = clockAt(now);
    const heard = heardAt(now);
    if (heard !== null && Math.abs(heard - clock) <= kHoldWithin) return;
    const latency = Math.max(0, music.context.currentTime - contextTimeAt(now));
    const offset = clock + latency;  // what starts now is heard `latency` later
    if (music.source) { music.source.onended = null; music.source.stop(); music.source = null; }
    if (offset >= music.buffer.duration) return;
    const source = music.context.createBufferSource();
    source.buffer = music.buffer;
    source.connect(music.context.destination);
    const when = music.context.currentTime;
    if (offset >= 0) source.start(when, offset); else source.start(when - offset, 0);
    music.startContextTime = when - offset;
    music.source = source;
    music.restarts += 1;
  }

  Module.onStartMusic = () => {
    music.playing = true;
    music.origin = Math.floor(performance.now());
    hold();
  };
  // The show's exact clock origin, in performance.now() milliseconds.
  Module.onShowClock = (origin) => {
    music.origin = origin;
    page.clockOrigin = origin;
    hold();
  };
  Module.onStopMusic = () => {
    music.playing = false;
    if (music.source) { music.source.stop(); music.source = null; }
  };
  setInterval(hold, 250);

  // For the frame-pacing bench: the animation frames of the show, after its clock started.
  Module.onFrame = (time) => {
    if (page.state === 'playing' && page.clockOrigin !== undefined) page.frameTimes.push(time);
  };

  // For tests: the show's clock and the music heard, at one instant.
  page.musicSync = () => {
    const now = performance.now();
    return { clock: clockAt(now), heard: music.playing ? heardAt(now) : null, restarts: music.restarts };
  };

  // ---- the start screen ----
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  async function start(fullscreen) {
    if (page.state !== 'ready') return;
    if (fullscreen && !document.fullscreenElement) {
      try { await document.documentElement.requestFullscreen(); } catch (error) { /* the show runs in the window */ }
    }
    decodeMusic();
    page.state = 'playing';
    page.runs += 1;
    page.clockOrigin = undefined;
    page.frameTimes = [];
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
  }

  function playMode() {
    byId('start').addEventListener('click', (event) => {
      if (event.target.closest('#fullscreen')) start(true);
      else if (!event.target.closest('#music-pick')) start(false);
    });
    document.addEventListener('keydown', (event) => {
      if (event.key === 'f' || event.key === 'F') toggleFullscreen();
    });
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
      call('nightshow_check', []).then((status) => {
        if (status !== 0) return;
        page.state = 'ready';
        byId('prompt').textContent = 'Click to start';
      });
    };
  }

  if (params.has('beat') || params.has('size')) stillMode(); else playMode();
})();
