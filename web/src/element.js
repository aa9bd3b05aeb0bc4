// <recplay-player>: a recording played in place, in any page. It fetches its
// src (or takes a File, a Blob or bytes), plays the recording in a core of
// its own and offers the player's controls and keys (when it has the focus).
// Attributes: src, autoplay, loop, muted, start (seconds), poster (seconds, or
// an image's URL), controls ("none" hides them), speed, idle-limit (seconds),
// pause-at-marks, range ("A:B": frames A to B of a recording of one section),
// text-index (the URL of the recording's text as `rectool text --json` writes
// it; without it, the index its page carries, if any: either gives the find
// field). fill makes it fill its box, the picture as large as the box allows.
// API: play(), pause(), seek(seconds), load(source), findText(query),
// openFind(query), currentTime, duration, paused, sections; events play,
// pause, ended, timeupdate, sectionchange, error (its detail the library's one
// line). Its controls, keys, notices, find field and the picture's gestures
// and zoom live beside it (element_controls.js, element_keys.js,
// element_notices.js, element_find.js, element_gestures.js, element_zoom.js).
import { compileCore } from './core_module.js';
import { Controls } from './element_controls.js';
import { Find } from './element_find.js';
import { Gestures } from './element_gestures.js';
import { Keys } from './element_keys.js';
import { Notices } from './element_notices.js';
import { styleSheet, template } from './element_template.js';
import { Player } from './player.js';
import { texts } from './texts.js';

const DEFAULT_IDLE_MS = 2000;

const rateOr1 = (r) => (Number.isFinite(r) ? r : 1); // the core keeps it within its bounds

// The last part of a URL's path, as its file's name.
function fileNameOf(url) {
  const last = url.pathname.split('/').pop() || '';
  try {
    return decodeURIComponent(last);
  } catch {
    return last;
  }
}

export class RecPlayPlayer extends HTMLElement {
  static get observedAttributes() {
    return ['src', 'speed', 'idle-limit', 'pause-at-marks', 'muted', 'poster', 'text-index'];
  }

  constructor() {
    super();
    this.T = texts();
    const root = this.attachShadow({ mode: 'open' });
    // A constructed style sheet: a page's policy that forbids inline styles
    // does not forbid it.
    root.adoptedStyleSheets = [styleSheet()];
    root.innerHTML = template(this.T);
    this.$ = (id) => root.getElementById(id);
    this.canvas = this.$('screen');
    this.g = this.canvas.getContext('2d');
    this.posterImage = root.querySelector('.poster');
    this.player = null;
    this.creating = null;
    this.bytes = null; // the open file, for playing it again after its end
    this.timeline = null;
    this.marks = [];
    this.request = 0; // the latest load: an older one still loading is dropped
    this.opening = false; // events wait until the opening is done
    this.wasPaused = true;
    this.lastMessage = ''; // a message the core gave in this very call
    this.position = { frame: -1, readout: '' };
    this.pictures = 0;
    this.recordingTitle = '';
    this.firstPicture = 0; // when the first picture was drawn (performance.now())
    this.posterMs = null; // the poster's time, until playing starts
    this.started = false; // playing has started: an image poster goes
    this.notices = new Notices(this);
    this.controls = new Controls(this);
    this.keyboard = new Keys(this);
    this.findField = new Find(this);
    this.loading = Promise.resolve(false); // the latest load()
    this.indexAsked = false;
    this.gestures = new Gestures(this); // tap, double tap, pinch and drag on the picture
    new ResizeObserver(() => this.fit()).observe(this.$('stage'));
    document.addEventListener('fullscreenchange', () => this.fit());
  }

  connectedCallback() {
    if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
    compileCore(); // while the file comes
    if (!this.indexAsked) {
      this.indexAsked = true;
      this.findField.loadIndex();
    }
    const src = this.getAttribute('src');
    if (src && this.request === 0) this.load(src);
  }

  disconnectedCallback() {
    this.player?.close();
  }

  attributeChangedCallback(name, old, value) {
    if (old === value) return;
    const open = this.player?.isOpen;
    if (name === 'src' && value && this.isConnected) this.load(value);
    else if (name === 'speed' && open) this.player.setRate(this.speedValue());
    else if (name === 'idle-limit' && open) this.player.setIdleLimit(value !== null ? this.idleValue() : 0);
    else if (name === 'pause-at-marks' && open) this.player.setPauseAtMarks(value !== null);
    else if (name === 'muted') this.player?.sound?.setMuted(value !== null);
    else if (name === 'poster') this.showPosterImage();
    else if (name === 'text-index' && this.indexAsked) this.findField.loadIndex();
    this.controls.update();
  }

  // ---- the API
  get muted() {
    return this.hasAttribute('muted');
  }
  set muted(m) {
    this.toggleAttribute('muted', !!m);
  }
  get loop() {
    return this.hasAttribute('loop');
  }
  set loop(l) {
    this.toggleAttribute('loop', !!l);
  }
  get paused() {
    return !this.player?.isOpen || this.player.state.paused;
  }
  get duration() {
    return this.timeline ? this.timeline.duration / 1000 : 0;
  }
  get currentTime() {
    if (!this.timeline || this.position.frame < 0) return 0;
    return this.timeline.timeOf(this.player.section, this.position.frame) / 1000;
  }
  set currentTime(seconds) {
    this.seek(seconds);
  }
  // The player's own message or notice on show, '' when none.
  get notice() {
    return this.notices.text;
  }
  // The section on show (from 0) and its frame, as the control window counts them.
  get section() {
    return this.player?.section ?? 0;
  }
  get frame() {
    return this.position.frame;
  }
  get sections() {
    if (!this.timeline) return [];
    return this.timeline.sections.map((s) => ({
      caption: s.caption,
      start: s.start / 1000,
      duration: s.length / 1000,
    }));
  }

  // Plays a player file: a URL (fetched), a File, a Blob, an ArrayBuffer or
  // bytes. True once it plays (or stands paused at its poster).
  load(source) {
    this.loading = this.loadSource(source);
    return this.loading;
  }

  // The moments the text index has `query` on screen, in the recording's
  // order: [{ section, time, text }], time in seconds of the whole recording
  // (as seek takes it). Empty without an index, once the recording opened.
  async findText(query) {
    await this.findField.ready;
    await this.loading;
    return this.findField
      .search(String(query))
      .found.map(({ section, ms, text }) => ({ section, time: ms / 1000, text }));
  }

  // Opens the find field, with `query` typed in when given; nothing without
  // a text index.
  openFind(query) {
    this.findField.open(query === undefined ? undefined : String(query));
  }

  async loadSource(source) {
    const mine = ++this.request;
    try {
      let bytes;
      // The file's name, for the library's messages ("lesson.exe holds no recording").
      this.fileName = '';
      if (typeof source === 'string' || source instanceof URL) {
        const url = new URL(source, document.baseURI);
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        bytes = new Uint8Array(await response.arrayBuffer());
        this.fileName = fileNameOf(url);
      } else if (source instanceof Blob) {
        bytes = new Uint8Array(await source.arrayBuffer());
        this.fileName = source.name || '';
      } else if (source instanceof ArrayBuffer) {
        bytes = new Uint8Array(source.slice(0));
      } else if (ArrayBuffer.isView(source)) {
        bytes = new Uint8Array(source.buffer.slice(source.byteOffset, source.byteOffset + source.byteLength));
      } else {
        throw new Error('not a file');
      }
      if (mine !== this.request) return false;
      const ok = await this.openBytes(bytes, this.hasAttribute('autoplay'));
      if (mine !== this.request) return false;
      return ok;
    } catch (e) {
      if (mine === this.request) this.fail(`${this.T.loadFailed}: ${e.message || e}`);
      return false;
    }
  }

  play() {
    this.startPlaying();
    return Promise.resolve();
  }

  pause() {
    const p = this.player;
    if (p?.isOpen) this.command(() => p.setPaused(true));
  }

  // The picture at `seconds` of the whole recording, playing or paused as it was.
  seek(seconds) {
    const p = this.player;
    if (!this.timeline || !p) return;
    if (!p.isOpen) {
      if (!this.reopen(false)) return;
    }
    const { section, frame } = this.timeline.at(seconds * 1000);
    p.seek(section, frame);
    this.posterMs = null;
    this.controls.update();
  }

  // ---- inside
  speedValue() {
    return rateOr1(Number(this.getAttribute('speed') || 1));
  }
  // [A, B] from range="A:B", or null.
  rangeValue() {
    const m = /^\s*(\d+)\s*:\s*(\d+)\s*$/.exec(this.getAttribute('range') || '');
    return m && Number(m[1]) <= Number(m[2]) ? [Number(m[1]), Number(m[2])] : null;
  }
  idleValue() {
    const s = Number(this.getAttribute('idle-limit'));
    return Number.isFinite(s) && s > 0 ? Math.round(s * 1000) : DEFAULT_IDLE_MS;
  }

  // Makes the player's core ready before a file comes.
  prepare() {
    return this.ensurePlayer();
  }

  // Lets the sound out where the browser held it back for want of a gesture.
  wake() {
    this.player?.sound?.resume();
  }

  async ensurePlayer() {
    if (!this.creating) {
      this.creating = Player.create(this.coreView()).then((player) => {
        this.controls.fillRates(player.rateSteps);
        return player;
      });
    }
    this.player = await this.creating;
    return this.player;
  }

  async openBytes(bytes, autoplay) {
    await this.ensurePlayer();
    this.bytes = bytes;
    return this.openPlayer(autoplay);
  }

  // Opens the file held; playing, or paused at its poster.
  openPlayer(autoplay) {
    const p = this.player;
    this.showNotice('');
    this.opening = true;
    this.pictures = 0;
    this.position = { frame: -1, readout: '' };
    const idle = this.getAttribute('idle-limit') !== null ? this.idleValue() : 0;
    const range = this.rangeValue();
    const ok = p.open(this.bytes, {
      rate: this.speedValue(),
      idleLimitMs: idle,
      pauseAtMarks: this.hasAttribute('pause-at-marks'),
      range,
      name: this.fileName,
    });
    if (!ok) {
      this.opening = false;
      this.fail(this.lastMessage || this.T.loadFailed);
      return false;
    }
    p.sound.setMuted(this.muted);
    this.started = !!autoplay;
    this.showPosterImage();
    this.timeline = p.timeline();
    this.marks = p.marks();
    this.controls.fillSections();
    this.findField.update();
    const start = Number(this.getAttribute('start')) || 0;
    if (start > 0) this.seek(start);
    if (!autoplay) {
      p.setPaused(true);
      const poster = this.getAttribute('poster');
      if (poster !== null && poster !== '' && Number.isFinite(Number(poster))) {
        this.seek(Number(poster));
        this.posterMs = Number(poster) * 1000;
      }
    }
    this.opening = false;
    this.wasPaused = p.state.paused;
    if (!this.wasPaused) this.dispatch('play');
    this.controls.update();
    return true;
  }

  reopen(autoplay) {
    return this.bytes ? this.openPlayer(autoplay) : false;
  }

  startPlaying() {
    const p = this.player;
    if (!p) return;
    p.sound?.resume();
    if (!p.isOpen) {
      this.reopen(true);
      return;
    }
    if (this.posterMs !== null) {
      // the poster was a preview: playing starts at the start
      this.posterMs = null;
      this.seek(Number(this.getAttribute('start')) || 0);
    }
    this.command(() => p.setPaused(false));
    this.started = true;
    this.showPosterImage();
  }

  command(run) {
    const p = this.player;
    if (!p) return;
    p.sound?.resume();
    if (!p.isOpen) {
      this.reopen(true); // after the end: play again
      return;
    }
    run();
    this.controls.update();
  }

  dispatch(type, detail) {
    if (!this.opening) this.dispatchEvent(new CustomEvent(type, { detail }));
  }

  fail(text) {
    this.showNotice(text, true);
    this.dispatchEvent(new CustomEvent('error', { detail: text }));
    this.controls.update();
  }

  // `text` on show over the picture's foot, or in place of the picture when
  // it is a fault's message; '' takes it down.
  showNotice(text, error = false) {
    this.notices.show(text, error);
  }

  showPosterImage() {
    const poster = this.getAttribute('poster');
    const image = poster && !Number.isFinite(Number(poster)) ? poster : null;
    this.posterImage.hidden = !image || this.started;
    if (image) this.posterImage.src = image;
  }

  coreView() {
    return {
      picture: (x, y, w, h) => {
        const image = this.player.screen();
        if (image) this.g.putImageData(image, 0, 0, x, y, w, h);
        if (this.pictures++ === 0) this.firstPicture = performance.now();
      },
      layout: (w, h) => {
        this.canvas.width = w;
        this.canvas.height = h;
        this.canvas.hidden = false;
        this.gestures.zoom.reset();
        // The stage takes the picture's size and proportions, within its box.
        const stage = this.$('stage');
        stage.style.setProperty('--picture-width', `${w}px`);
        stage.style.setProperty('--picture-ratio', `${w} / ${h}`);
        this.fit();
      },
      message: (text) => {
        // The system's own messages, as the desktop player's message boxes show them.
        this.lastMessage = text;
        queueMicrotask(() => {
          this.lastMessage = '';
        });
        this.showNotice(text, true);
      },
      closed: () => {
        if (this.lastMessage) {
          // a fault: said, and playing ends (while opening, open's failure says it)
          this.dispatch('error', this.lastMessage);
        } else if (this.loop && this.bytes) {
          setTimeout(() => this.reopen(true), 0);
          return;
        } else {
          this.showNotice(this.T.ended);
          this.dispatch('ended');
        }
        this.controls.update();
      },
      position: (frame, readout) => {
        this.position = { frame, readout };
        this.dispatch('timeupdate');
        this.controls.showPosition();
      },
      transport: () => {
        this.controls.update();
        const paused = this.paused;
        if (paused !== this.wasPaused && this.player?.isOpen) {
          this.wasPaused = paused;
          this.dispatch(paused ? 'pause' : 'play');
        }
      },
      counter: (current) => {
        if (!this.player) return;
        this.marks = this.player.marks();
        this.controls.showSection(current - 1);
        this.dispatch('sectionchange', { section: current - 1 });
      },
      progress: (state, value, section) => this.notices.opening(state, section),
      // The recording's title, and its window colour (0xRRGGBB) around the picture.
      window: (title, colour) => {
        this.recordingTitle = title;
        this.$('stage').style.background = `rgb(${(colour >> 16) & 255}, ${(colour >> 8) & 255}, ${colour & 255})`;
      },
      notice: (key, on = true) => this.notices.sound(key, on),
    };
  }

  // The picture in the stage, its proportions kept: filling its box (the
  // attribute `fill`, or full screen) as large as the stage allows, otherwise
  // its own size or smaller. The stage's size never depends on the picture's
  // (the picture lies above it), so the box (the page's, or the player's own
  // width and height, less the controls) decides.
  fit() {
    const { canvas } = this,
      w = canvas.width,
      h = canvas.height;
    const { zoom } = this.gestures;
    if (!w || !h || this.classList.contains('actual')) {
      canvas.style.width = canvas.style.height = '';
      zoom.reset();
      return;
    }
    const filling = this.hasAttribute('fill') || document.fullscreenElement === this;
    const stage = this.$('stage');
    let scale = Math.min(stage.clientWidth / w, stage.clientHeight / h);
    if (!filling) scale = Math.min(scale, 1);
    if (!(scale > 0)) return;
    // (in fractions of a pixel: whole ones would bend the proportions of a small picture)
    canvas.style.width = `${w * scale}px`;
    canvas.style.height = `${h * scale}px`;
    zoom.refit();
  }

  toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else this.requestFullscreen?.().catch(() => {});
  }

  togglePlay() {
    if (this.paused) this.startPlaying();
    else this.pause();
  }

  // A key pressed in the player (or handed on by its page): a command of the
  // desktop player's keys, or nothing.
  handleKey(e) {
    this.keyboard.handle(e);
  }
}

// The player in `element` (a <recplay-player>, or a container that gets one)
// on `src` (a URL, a File, a Blob or bytes), with `options`: autoplay, loop,
// muted, start, poster, controls, speed, idleLimit, pauseAtMarks, textIndex.
export async function create(src, element, options = {}) {
  let player = element;
  if (!(element instanceof RecPlayPlayer)) {
    player = document.createElement('recplay-player');
    element.append(player);
  }
  const attributes = {
    autoplay: options.autoplay,
    loop: options.loop,
    muted: options.muted,
    'pause-at-marks': options.pauseAtMarks,
  };
  for (const [name, on] of Object.entries(attributes)) if (on !== undefined) player.toggleAttribute(name, !!on);
  for (const [name, value] of [
    ['start', options.start],
    ['poster', options.poster],
    ['controls', options.controls],
    ['speed', options.speed],
    ['idle-limit', options.idleLimit],
    ['text-index', options.textIndex],
  ])
    if (value !== undefined && value !== null) player.setAttribute(name, String(value));
  await player.load(src);
  return player;
}

export function define() {
  if (!customElements.get('recplay-player')) customElements.define('recplay-player', RecPlayPlayer);
}
